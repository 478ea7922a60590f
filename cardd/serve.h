// The card service's life, the same in a console and under the service
// manager: configuration, card library, listening, then serving until a stop
// request (stop_request.h).
#pragma once

#include <functional>
#include <string>

namespace cardd {

class RequestLog;

// Every step and failure goes to log. listening is called with the
// "listening on ..." line once requests are served. Returns an ExitCode; on a
// failure, failure holds its line.
int Serve(const std::string& configPath, RequestLog& log, const std::function<void(const std::string&)>& listening,
          std::string* failure);

}  // namespace cardd
