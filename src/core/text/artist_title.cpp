/*
 * Cuts a name at its first separator: "A - B - C" gives artist "A" and title "B - C".
 */
#include "core/text/artist_title.h"

namespace quillory::text {

std::optional<ArtistTitle> split_artist_title(const QString& name) {
    const qsizetype at = name.indexOf(ARTIST_TITLE_SEPARATOR);
    if (at < 0) return std::nullopt;
    return ArtistTitle{name.left(at), name.mid(at + ARTIST_TITLE_SEPARATOR.size())};
}

}  // namespace quillory::text
