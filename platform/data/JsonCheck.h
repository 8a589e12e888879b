#pragma once
/// The full check of a JSON text from outside, ahead of the lazy reader that packets and messages
/// are read with: that reader does not promise safe behaviour on a document broken in a part it
/// skips or leaves half-read, so whatever comes from outside passes here first.

#include <cstddef>
#include <string_view>

namespace plat {

/// True when the text is valid JSON through and through. `capacity`: the bytes readable from
/// text.data(); with the parser's padding past the text there (PacketPadding), it is checked
/// where it is instead of being copied first.
bool IsValidJson(std::string_view text, std::size_t capacity = 0);
/// The same, and the text is one JSON object.
bool IsJsonObject(std::string_view text);
/// Gives back the large buffers this thread's check keeps between texts: one large message must
/// not leave every worker holding that much while idle.
void ReleaseJsonCheckMemory();

} // namespace plat
