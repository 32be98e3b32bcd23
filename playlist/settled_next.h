// The row that comes next, settled ahead for the gapless advance together
// with what it was settled from: asked again while none of that changed
// (mode, source, position, shuffle cursor, rows), it stays the same row, so
// a shuffle is drawn once and a queued file is not opened again.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "playlist/track_advance.h"

namespace quorvex::playlist {

class SettledNext {
  public:
    // The path of the row NextTrack would play; "" when there is none.
    QString Settle(Playlists& lists);
    // The settled row, heard now, becomes the current track; a path that is
    // not the settled row's only becomes CurrentFile.
    void Take(Playlists& lists, const QString& path);

  private:
    struct Basis {
        int16_t mode = 0, listNo = 0;
        int source = 0, count = 0;
        int16_t pos = 0;
        int32_t cursor = 0, last = 0;
        size_t orderSize = 0;
        bool operator==(const Basis& o) const {
            return mode == o.mode && listNo == o.listNo && source == o.source &&
                   count == o.count && pos == o.pos && cursor == o.cursor && last == o.last &&
                   orderSize == o.orderSize;
        }
    };
    static Basis BasisOf(Playlists& lists);

    std::optional<NextChoice> choice_;
    Basis basis_;
};

}  // namespace quorvex::playlist
