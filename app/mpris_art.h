// The cover art as the media-player interface hands it out (mpris:artUrl):
// a folder image by its own file:// URL; a picture embedded in the tag by a
// copy in the user's cache folder ($XDG_CACHE_HOME/quorvex/art/), named by
// the SHA-1 of its bytes, so that one picture is one file however many
// tracks hold it. Copies of earlier tracks are removed, the newest few kept
// (a desktop may still be showing the previous one).
#pragma once

#include <QString>

#include "tags/cover_art.h"

namespace quorvex::app {

inline constexpr int kKeptArtCopies = 4;  // the current one and three before it

class ArtCache {
  public:
    // folder: where the copies go (created when needed).
    explicit ArtCache(QString folder = DefaultFolder());
    static QString DefaultFolder();

    // The URL for the art; "" for no art, or when the copy cannot be written.
    QString UrlFor(const tags::CoverArt& art);
    const QString& folder() const { return folder_; }

  private:
    void clean(const QString& keep);
    QString folder_;
};

}  // namespace quorvex::app
