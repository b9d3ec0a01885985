// Plain substitution: the texts have at most one %s and no other conversions.
#include "pack/pack_messages.h"

namespace pack {

std::string MessageText(MessageId id, const std::string& argument) {
  std::string text = StringTableText(id);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

}  // namespace pack
