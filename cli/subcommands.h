#pragma once

#include <string>
#include <vector>

#include "cli/unitlink.h"

// The sub-commands of zrt1ctl. Each returns the exit status (exitcodes.h).
namespace zcli {

int RunScan(const Target& target, bool json);
int RunStatus(const Target& target, bool json);
// `command` (a name of names.h, or empty) is sent once after the first accepted poll.
int RunWatch(const Target& target, bool json, const std::string& command);
int RunParams(const Target& target, bool json, const std::string& saveFile);

struct SetRequest {
    std::vector<std::string> assignments; // NAME=VALUE
    std::string loadFile;
    bool ignoreExtra = false;
};
int RunSet(const Target& target, bool json, const SetRequest& request);

int RunSend(const Target& target, bool json, const std::string& command);

} // namespace zcli
