// The event stream: GET /v1/events read line by line, with an idle limit instead of an overall time-out.
#include "base/gofmt.h"
#include "ipc/errors.h"
#include "ipc/event_lines.h"
#include "ipc/send.h"

namespace korvane::ipc {
namespace {

// A reply other than 200: the service's Error when the body is an envelope holding one.
base::Error refused(Response& r) {
    auto body = r.ReadAll();
    if (body) {
        auto envelope = DecodeEnvelope(*body);
        if (envelope && envelope->Error) return ToError(*envelope->Error);
    }
    return base::Errorf("event stream failed with HTTP {}", r.Status());
}

}  // namespace

base::Error Client::Events(const base::Context& ctx, const EventCallback& callback) const {
    const auto idle = s_->options.idleLimit;
    auto stalled = [&] {
        return base::Wrap(ErrStreamStalled, "{}: nothing heard from the daemon for {}", ErrStreamStalled,
                          base::FormatDuration(idle));
    };

    Request req = detail::newRequest(*s_, "GET", "/v1/events");
    req.headers.emplace_back("Accept", "text/event-stream");
    // The idle limit already runs while the request is sent: a reply that never comes ends the call too.
    auto heard = base::SteadyClock::now();
    auto resp = s_->transport.RoundTrip(ctx, req, heard + idle);
    if (!resp) return detail::sendFailure(*s_, resp.error());
    Response& r = **resp;
    if (r.Status() != 200) return refused(r);

    LineScanner lines;
    std::string piece;
    for (;;) {
        for (;;) {
            auto line = lines.Next();
            if (!line) return line.error();
            if (!*line) break;
            // The callback may have cancelled ctx, or taken up the idle limit: deliver nothing more then.
            if (auto err = ctx.Err()) return err;
            if (base::SteadyClock::now() - heard >= idle) return stalled();
            heard = base::SteadyClock::now();
            if (auto event = ParseEventLine(**line)) callback(event->Type, event->At, event->Data);
        }
        if (auto err = ctx.Err()) return err;
        if (base::SteadyClock::now() - heard >= idle) return stalled();
        r.SetDeadline(heard + idle);
        auto more = r.Read(piece);
        if (!more) {
            if (r.Expired()) return stalled();
            if (auto err = ctx.Err()) return err;
            return more.error();
        }
        if (!*more) {  // the service ended the stream; a last line without "\n" still counts
            if (auto last = lines.Rest(); last && !ctx.Err()) {
                if (auto event = ParseEventLine(*last)) callback(event->Type, event->At, event->Data);
            }
            return ctx.Err();
        }
        lines.Feed(piece);
    }
}

}  // namespace korvane::ipc
