/*
 * Windows side of the process helpers. LookPath searches only absolute PATH entries and adds
 * PATHEXT extensions to names that have none. Children start through CreateProcessW with a command
 * line quoted by CommandLineArg, and an attribute list limits what they inherit to the given
 * handles. runHidden starts the child suspended inside a job object, reads its output from a pipe
 * every 10 ms, and ends the whole job once the context is done. StartElevated uses the "runas"
 * verb of ShellExecuteExW and wraps the returned handle in Elevated for polling, while
 * StartDetached starts a child with no console that writes to a log.
 */
#include "platform/process.h"
#include "platform/process_impl.h"

#include "base/gofmt.h"
#include "platform/env.h"
#include "platform/win32.h"

#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace korvane::platform {

namespace {

// True only for an existing entry that is not a directory; if its attributes cannot be read
// (missing, no access), it counts as no file.
bool isFile(const std::wstring& path) {
    DWORD attrs = GetFileAttributesW(path.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

// The path itself, or with one of PATHEXT's extensions when it has none of its own.
std::string executableAt(const std::string& path) {
    if (isFile(win32::Wide(path))) return path;
    // Extensions are tried only when the last path component has no dot, e.g. "C:\tools\cmd" tries
    // "cmd.com", "cmd.exe" and so on, while "C:\tools\a.b" stops here.
    const auto base = path.find_last_of("\\/");
    if (path.find('.', base == std::string::npos ? 0 : base) != std::string::npos) return {};
    std::string exts = Getenv("PATHEXT");
    if (exts.empty()) exts = ".com;.exe;.bat;.cmd";
    // Splits on ';' and skips empty pieces; "start <= size" still reaches the last piece when
    // nothing follows it.
    for (size_t start = 0; start <= exts.size();) {
        size_t end = std::min(exts.find(';', start), exts.size());
        std::string ext = exts.substr(start, end - start);
        if (!ext.empty() && isFile(win32::Wide(path + ext))) return path + ext;
        start = end + 1;
    }
    return {};
}

// The command line of `program args`, each quoted for the program's argument parser.
std::wstring commandLine(const std::string& program, const std::vector<std::string>& args) {
    // The program is quoted too, since it becomes the first word that the child's parser reads.
    std::string line = CommandLineArg(program);
    for (const auto& a : args) line += " " + CommandLineArg(a);
    return win32::Wide(line);
}

// The child inherits exactly the three standard handles, whatever else this process has made inheritable.
class HandleList {
public:
    // The first Initialize call, with no buffer, only reports the size needed. handles_ is kept as
    // a member because the attribute holds a pointer to that array, which must stay valid until
    // the list is deleted.
    explicit HandleList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buf_.resize(size);
        attrs_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buf_.data());
        ok_ = InitializeProcThreadAttributeList(attrs_, 1, 0, &size) &&
              UpdateProcThreadAttribute(attrs_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                        handles_.size() * sizeof(HANDLE), nullptr, nullptr);
    }
    ~HandleList() {
        if (attrs_) DeleteProcThreadAttributeList(attrs_);
    }
    // Null when setting up the list failed; callers then start the child without
    // EXTENDED_STARTUPINFO_PRESENT.
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return ok_ ? attrs_ : nullptr; }

private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> buf_;
    LPPROC_THREAD_ATTRIBUTE_LIST attrs_ = nullptr;
    bool ok_ = false;
};

// Reads what is in the pipe now, without blocking.
void drain(HANDLE pipe, std::string& out) {
    char buf[4096];
    DWORD avail = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &avail, nullptr) && avail > 0) {
        DWORD n = 0;
        if (!ReadFile(pipe, buf, std::min<DWORD>(avail, sizeof buf), &n, nullptr) || n == 0) return;
        out.append(buf, n);
    }
}

// done_ remembers the exit, so later Exited calls skip the wait, and ExitCode answers only after
// Exited has returned true.
class Elevated final : public ElevatedProcess {
public:
    explicit Elevated(win32::Handle process) : process_(std::move(process)) {}

    base::Result<bool> Exited() override {
        if (done_) return true;
        DWORD r = WaitForSingleObject(process_.get(), 0);
        if (r == WAIT_FAILED) return win32::SystemError("wait", GetLastError());
        // WAIT_TIMEOUT leaves done_ false, meaning the process still runs.
        done_ = r == WAIT_OBJECT_0;
        return done_;
    }

    base::Result<int> ExitCode() override {
        if (!done_) return base::New("the process has not ended");
        DWORD code = 0;
        if (!GetExitCodeProcess(process_.get(), &code)) return win32::SystemError("exit code", GetLastError());
        return static_cast<int>(code);
    }

private:
    win32::Handle process_;  // closing it leaves the process running
    bool done_ = false;
};

}  // namespace

base::Result<std::string> Executable() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        // A result equal to the buffer size means the path was cut short, so the buffer doubles
        // (260, 520, …) and the call repeats.
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return win32::SystemError("executable path", GetLastError());
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(buf.size() * 2);
    }
    std::wstring path(buf.begin(), buf.end());
    // Links resolved: the final path of the open file, without the "\\?\" prefix it comes with.
    win32::Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // If the file cannot be opened, or its final path needs 32768 wide characters or more, the
    // module path is returned as it is.
    if (file) {
        wchar_t final[32768];
        DWORD n = GetFinalPathNameByHandleW(file.get(), final, 32768, FILE_NAME_NORMALIZED);
        if (n > 0 && n < 32768) {
            std::wstring_view f(final, n);
            // "\\?\UNC\server\share" becomes "\\server\share": substr(8) drops the eight-character
            // "\\?\UNC\" and two backslashes replace it.
            if (f.starts_with(L"\\\\?\\UNC\\")) return "\\\\" + win32::Narrow(f.substr(8));
            if (f.starts_with(L"\\\\?\\")) return win32::Narrow(f.substr(4));
            return win32::Narrow(f);
        }
    }
    return win32::Narrow(path);
}

namespace {

// A drive's root and below ("C:\…", "C:/…") or a network share ("\\server\…"); not "", ".", "bin",
// "\tools" (the current drive's) or "C:tools" (the drive's current directory).
bool absoluteDir(std::string_view dir) {
    auto sep = [](char c) { return c == '\\' || c == '/'; };
    // A drive letter, a colon and a separator; the second form needs two leading separators and at
    // least one more character.
    if (dir.size() >= 3 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':' && sep(dir[2])) {
        return true;
    }
    return dir.size() >= 3 && sep(dir[0]) && sep(dir[1]);
}

}  // namespace

base::Result<std::string> LookPath(std::string_view name) {
    std::string file(name);
    // Names with a separator are never searched; they are checked where they stand, relative ones
    // included, with PATHEXT added if needed.
    if (file.find_first_of("\\/") != std::string::npos) {
        if (auto found = executableAt(file); !found.empty()) return found;
        return base::Errorf("exec: {}: not an executable file", base::Quote(file));
    }
    const std::string path = Getenv("PATH");
    for (size_t start = 0; start <= path.size();) {
        size_t end = std::min(path.find(';', start), path.size());
        std::string dir = path.substr(start, end - start);
        start = end + 1;
        // An entry in quotes, e.g. "C:\Program Files\x" with the quotes, is searched without them.
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        // An empty or relative entry would mean the working directory (or the current one of a drive), where
        // anyone may have left a program of that name: only absolute entries are searched.
        if (!absoluteDir(dir)) continue;
        // dir has at least three characters here, and a separator is added only when it does not
        // already end in one.
        const char last = dir.back();
        if (auto found = executableAt(dir + (last == '\\' || last == '/' ? "" : "\\") + file); !found.empty()) {
            return found;
        }
    }
    return base::Errorf("exec: {}: executable file not found in %PATH%", base::Quote(file));
}

base::Result<std::string> resolveProgram(const std::string& program) {
    // A name with a separator passes unchecked, so a missing file shows up as CreateProcessW's
    // error.
    if (program.find_first_of("\\/") != std::string::npos) return program;
    return LookPath(program);
}

// Starts path with args, NUL as stdin and one pipe as stdout and stderr, collects that output and
// reports a non-zero exit or the context's error.
Output runHidden(const base::Context& ctx, const std::string& path, const std::vector<std::string>& args) {
    Output out;
    // The pipe and NUL handles are created inheritable, so the child can receive them.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        out.err = win32::SystemError("pipe", GetLastError());
        return out;
    }
    win32::Handle reader(readEnd), writer(writeEnd);
    // Only the write end and NUL are meant for the child, so the read end stays in this process.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    win32::Handle null(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   0, nullptr));
    if (!null) {
        out.err = win32::SystemError("open NUL", GetLastError());
        return out;
    }
    HandleList inherited({null.get(), writer.get()});

    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = SW_HIDE;
    si.StartupInfo.hStdInput = null.get();
    si.StartupInfo.hStdOutput = writer.get();
    si.StartupInfo.hStdError = writer.get();
    si.lpAttributeList = inherited.get();
    // CREATE_SUSPENDED lets the child join the job before it runs any code or starts children of
    // its own; ResumeThread follows the assignment.
    DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED |
                  (si.lpAttributeList ? EXTENDED_STARTUPINFO_PRESENT : 0);
    std::wstring line = commandLine(path, args);
    PROCESS_INFORMATION pi{};
    // The full path is passed as the application name, so CreateProcessW does not search for the
    // program itself.
    if (!CreateProcessW(win32::Wide(path).c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                        &si.StartupInfo, &pi)) {
        out.err = base::Errorf("exec: {}: {}", base::Quote(path), win32::SystemMessage(GetLastError()));
        return out;
    }
    win32::Handle process(pi.hProcess), thread(pi.hThread);
    // A job holds the child and whatever it starts, so a time limit ends them all; children that are
    // still running when it ends by itself are left alone.
    win32::Handle job(CreateJobObjectW(nullptr, nullptr));
    // Without a job, ending at the limit reaches only this process, through TerminateProcess.
    if (job && !AssignProcessToJobObject(job.get(), process.get())) job.reset();
    ResumeThread(thread.get());
    // With this copy of the write end closed, the pipe breaks once the child's copies close,
    // rather than staying open through this process.
    writer.reset();  // only the child holds the write end now

    // Draining before each 10 ms wait reads output while the child runs, so a full pipe buffer
    // cannot stall it.
    for (;;) {
        drain(reader.get(), out.text);
        DWORD r = WaitForSingleObject(process.get(), 10);
        // After the exit one last drain takes the tail, and descendants still writing are not
        // waited for; a code such as 3 becomes "exit status 3".
        if (r == WAIT_OBJECT_0) {
            drain(reader.get(), out.text);
            DWORD code = 0;
            GetExitCodeProcess(process.get(), &code);
            if (code != 0) out.err = base::Errorf("exit status {}", code);
            return out;
        }
        if (r == WAIT_FAILED) {
            out.err = win32::SystemError("wait", GetLastError());
            return out;
        }
        // The job, or the process alone if there is no job, is ended with code 1 and waited for;
        // its last output is read, and the error is the context's own, such as DeadlineExceeded.
        if (ctx.Done()) {
            if (!job || !TerminateJobObject(job.get(), 1)) TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), INFINITE);
            drain(reader.get(), out.text);
            out.err = ctx.Err();
            return out;
        }
    }
}

base::Result<std::unique_ptr<ElevatedProcess>> StartElevated(const std::string& program,
                                                             const std::vector<std::string>& args,
                                                             const std::string&) {
    std::string params;
    // The program is not part of params: they are the quoted arguments joined by single spaces.
    for (const auto& a : args) params += (params.empty() ? "" : " ") + CommandLineArg(a);
    const std::wstring file = win32::Wide(program), parameters = win32::Wide(params);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOCLOSEPROCESS returns the process handle, NOASYNC waits until the launch completes, and
    // FLAG_NO_UI keeps error dialogs from showing.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        DWORD code = GetLastError();
        // ERROR_CANCELLED is what the system reports when the user declines the prompt.
        if (code == ERROR_CANCELLED) return ErrElevationDeclined;
        return win32::SystemError("runas", code);
    }
    // Success with a null pointer: callers must check the pointer before polling.
    if (info.hProcess == nullptr) return std::unique_ptr<ElevatedProcess>();  // it ran to completion already
    return std::unique_ptr<ElevatedProcess>(std::make_unique<Elevated>(win32::Handle(info.hProcess)));
}

base::Error StartDetached(const std::string& program, const std::vector<std::string>& args,
                          const std::string& logFile) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // OPEN_ALWAYS creates the log if it is missing, and FILE_APPEND_DATA makes each of the child's
    // writes go to the end.
    win32::Handle log(CreateFileW(win32::Wide(logFile).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!log) return win32::SystemError("open " + logFile, GetLastError());
    win32::Handle null(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   0, nullptr));
    if (!null) return win32::SystemError("open NUL", GetLastError());
    HandleList inherited({null.get(), log.get()});
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = null.get();
    si.StartupInfo.hStdOutput = log.get();
    si.StartupInfo.hStdError = log.get();
    si.lpAttributeList = inherited.get();
    // DETACHED_PROCESS gives no console; the new process group keeps this group's console control
    // events from it; breakaway lets it leave a job this process is in.
    DWORD flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT | CREATE_BREAKAWAY_FROM_JOB |
                  (si.lpAttributeList ? EXTENDED_STARTUPINFO_PRESENT : 0);
    std::wstring line = commandLine(program, args);
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessW(win32::Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                             nullptr, &si.StartupInfo, &pi);
    if (!ok && GetLastError() == ERROR_ACCESS_DENIED) {
        // Inside a job that forbids breaking away: start it in that job.
        flags &= ~static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB);
        ok = CreateProcessW(win32::Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                            nullptr, &si.StartupInfo, &pi);
    }
    if (!ok) return base::Errorf("exec: {}: {}", base::Quote(program), win32::SystemMessage(GetLastError()));
    // Both handles close at once; the child keeps running, and nothing here can wait for it
    // afterwards.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return {};
}

int ProcessID() { return static_cast<int>(GetCurrentProcessId()); }

bool ProcessAlive(int pid) {
    // False when the process cannot be opened, whether it has ended, the pid is unknown or access
    // is refused.
    win32::Handle p(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
    return p && WaitForSingleObject(p.get(), 0) == WAIT_TIMEOUT;
}

base::Error EndProcess(int pid) {
    // The process ends with exit code 1; failing to open it or end it gives the system's reason.
    win32::Handle p(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)));
    if (!p || !TerminateProcess(p.get(), 1)) return win32::SystemError("end process", GetLastError());
    return {};
}

}  // namespace korvane::platform
