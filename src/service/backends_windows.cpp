// On Windows the service is known to the service control manager.
#include "platform/scm.h"
#include "service/provider.h"
#include "service/scm.h"

namespace korvane::service {

std::vector<std::shared_ptr<provider>> backEnds() {
    return {std::make_shared<scmProvider>([] { return platform::OpenServiceForQuery("korvaned"); }, systemLogDir())};
}

}  // namespace korvane::service
