// The module's own message texts, formatted for the writer's reports, so `qel` says
// "Cannot open ..." in the same words as the installer.
#pragma once
#include <string>

#include "shell/messages.h"

namespace pack {

// The English text of a string-table id with its %s replaced by argument.
std::string MessageText(MessageId id, const std::string& argument);

}  // namespace pack
