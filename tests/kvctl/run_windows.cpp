// kvctl.exe run through pipes on Windows (standard output and error apart), with the environment of the
// test on top of a clean one. Terminals, signals and other users are not available here.
#include "kvctl/run.h"

#include "platform/process.h"
#include "platform/win32.h"

#include <cstdlib>
#include <thread>

namespace korvane::kvctltest {

namespace win32 = platform::win32;

namespace {

// Matching ignores case, as Windows variable names do. A name is dropped when it starts with
// KORVANE_ or LC_, or when it equals one of the listed names exactly. For example, "korvane_root"
// and "Lc_All" are dropped, while "LANGUAGE" is kept because it only shares its first four letters
// with LANG.
bool dropped(std::string_view name) {
    for (std::string_view prefix : {"KORVANE_", "LC_"}) {
        if (name.size() >= prefix.size() && _strnicmp(name.data(), prefix.data(), prefix.size()) == 0) return true;
    }
    for (std::string_view exact : {"LANG", "NO_COLOR", "CLICOLOR_FORCE", "TERM", "WT_SESSION"}) {
        if (name.size() == exact.size() && _strnicmp(name.data(), exact.data(), exact.size()) == 0) return true;
    }
    return false;
}

// A UTF-16 environment block: this process's variables without the ones that change kvctl's output, then
// `extra`.
std::wstring environmentBlock(const std::map<std::string, std::string>& extra) {
    std::wstring block;
    wchar_t* env = GetEnvironmentStringsW();
    // The block is a run of NUL-terminated "name=value" strings ended by an empty one, so each
    // step skips an entry and its terminator, and the loop stops at the empty string.
    for (const wchar_t* e = env; *e; e += wcslen(e) + 1) {
        std::string kv = win32::Narrow(e);
        // Searching from index 1 keeps a leading '=' inside the name, so an entry such as
        // "=C:=C:\dir" gets the name "=C:" rather than an empty one.
        std::string name = kv.substr(0, kv.find('=', 1));
        // Names the test sets are skipped here and appended below, so each appears once and
        // carries the test's value.
        if (dropped(name) || extra.contains(name)) continue;
        block += e;
        block += L'\0';
    }
    FreeEnvironmentStringsW(env);
    for (const auto& [k, v] : extra) block += win32::Wide(k + "=" + v) + L'\0';
    // The extra NUL ends the block in the double-terminated UTF-16 form that
    // CREATE_UNICODE_ENVIRONMENT expects.
    return block + L'\0';
}

// Reads a pipe to its end on a thread of its own.
class Collector {
public:
    // The reader thread appends until ReadFile fails or returns zero bytes, which happens only
    // once every write end of the pipe is closed.
    explicit Collector(HANDLE h) : h_(h) {
        thread_ = std::thread([this] {
            char buf[4096];
            DWORD n = 0;
            while (ReadFile(h_.get(), buf, sizeof buf, &n, nullptr) && n > 0) text_.append(buf, n);
        });
    }
    // Joins the reader, so it blocks until the pipe ends. Kvctl calls it on every path because
    // destroying a joinable std::thread terminates the program.
    std::string Take() {
        thread_.join();
        return std::move(text_);
    }

private:
    win32::Handle h_;
    std::string text_;
    std::thread thread_;
};

}  // namespace

std::string KvctlBinary() {
    // Without KORVANE_BIN the path is relative to the working directory.
    const char* bin = std::getenv("KORVANE_BIN");
    return std::string(bin ? bin : "build-windows/bin") + "/kvctl.exe";
}

Output Kvctl(const std::vector<std::string>& args, Options options) {
    Output o;
    // bInheritHandle is TRUE so the child can use its ends of the pipes.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE pipes[3][2];  // stdin, stdout, stderr: read and write ends
    for (auto& p : pipes) {
        if (!CreatePipe(&p[0], &p[1], &inherit, 0)) std::abort();
    }
    // Our ends stay here.
    SetHandleInformation(pipes[0][1], HANDLE_FLAG_INHERIT, 0);
    // Only the child's ends are inherited. Otherwise the child would hold our write end of its
    // standard input and never see end of input, and our readers would never see the pipe's end.
    SetHandleInformation(pipes[1][0], HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(pipes[2][0], HANDLE_FLAG_INHERIT, 0);

    std::string line = platform::CommandLineArg(KvctlBinary());
    for (const auto& a : args) line += " " + platform::CommandLineArg(a);
    std::wstring wline = win32::Wide(line), env = environmentBlock(options.env);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = pipes[0][0];
    si.hStdOutput = pipes[1][1];
    si.hStdError = pipes[2][1];
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessW(win32::Wide(KvctlBinary()).c_str(), wline.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr, &si, &pi);
    // The parent's copies of the child's ends are closed whether or not the start succeeded. The
    // child then holds the only write ends, so the collectors finish when it exits.
    for (HANDLE h : {pipes[0][0], pipes[1][1], pipes[2][1]}) CloseHandle(h);
    // The readers start before any input is written. A child that fills its output pipe while we
    // are still writing to it therefore cannot block both sides.
    Collector out(pipes[1][0]), err(pipes[2][0]);
    DWORD n = 0;
    if (!options.input.empty()) WriteFile(pipes[0][1], options.input.data(), static_cast<DWORD>(options.input.size()), &n, nullptr);
    CloseHandle(pipes[0][1]);
    // On a failed start all write ends are already closed, so both Take calls return quickly, and
    // the status stays -1.
    if (!started) {
        o.err = "cannot start " + KvctlBinary() + ": " + win32::SystemMessage(GetLastError());
        out.Take();
        err.Take();
        return o;
    }
    win32::Handle process(pi.hProcess), thread(pi.hThread);
    // After 20 seconds the process is killed with exit code 255. The second wait lets the
    // termination complete before the exit code is read.
    if (WaitForSingleObject(process.get(), 20000) != WAIT_OBJECT_0) TerminateProcess(process.get(), 255);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    o.status = static_cast<int>(code);
    o.out = out.Take();
    o.err = err.Take();
    return o;
}

}  // namespace korvane::kvctltest
