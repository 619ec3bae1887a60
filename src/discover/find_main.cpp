// korvane-find: shows which endpoint discovery picks and why, as the programs would find it.
//
//   korvane-find [ENDPOINT]
//
// Prints the endpoint, the layout it belongs to, the endpoints tried and whether an access token was found.
// Exit status: 0 found, 2 nothing answers, 1 any other failure (a refusing service, an unparsable endpoint).
#include "base/error.h"
#include "discover/discover.h"
#include "ipc/endpoint.h"
#include "ipc/errors.h"

#include <fmt/format.h>

int main(int argc, char** argv) {
    using namespace korvane;
    if (argc > 2) {
        fmt::print(stderr, "usage: korvane-find [ENDPOINT]\n");
        return 1;
    }
    auto found = discover::Find(base::Background(), argc == 2 ? argv[1] : "");
    if (!found) {
        fmt::print(stderr, "korvane-find: {}\n", found.error());
        return base::Is(found.error(), ipc::ErrUnreachable) ? 2 : 1;
    }
    fmt::print("endpoint: {}\nlayout:   {}\nstate:    {}\ntried:    {}\ntoken:    {}\n", found->Endpoint.String(),
               found->Layout.Source, found->Layout.StateDir, fmt::join(found->Tried, ", "),
               discover::Token(found->Endpoint, found->Layout).empty() ? "none" : "found");
    return 0;
}
