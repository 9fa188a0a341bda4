#pragma once
// Index paths (NSIndexPath of a table): a row in a section.
#include <compare>

namespace platform {

struct IndexPath {
    long section = 0, row = 0;
    static IndexPath indexPathForRow(long row, long section) { return {section, row}; }
    auto operator<=>(const IndexPath&) const = default;
};

}  // namespace platform
