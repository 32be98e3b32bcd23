#include "playlist/settled_next.h"

#include "playlist/playlists.h"

namespace quorvex::playlist {

SettledNext::Basis SettledNext::BasisOf(Playlists& lists) {
    const player::PlayerState& st = lists.port().state;
    Basis b;
    b.mode = st.PlayMode;
    b.listNo = st.CurrentListNo;
    b.source = st.PlayFromCdList ? 3 : (b.listNo < 0 ? 0 : (b.listNo > 2 ? 2 : b.listNo));
    const auto s = static_cast<size_t>(b.source);
    b.count = lists.sourceCount(b.source);
    b.pos = st.ListPos[s];
    b.cursor = st.RandomCursor[s];
    b.last = st.RandomCursor[s + 4];
    b.orderSize = st.RandomOrder[s].size();
    return b;
}

QString SettledNext::Settle(Playlists& lists) {
    const Basis b = BasisOf(lists);
    if (choice_ && b == basis_ && lists.sourcePath(choice_->source, choice_->row) == choice_->path) {
        return choice_->path;
    }
    choice_ = ChooseNext(lists);
    basis_ = b;
    return choice_ ? choice_->path : QString();
}

void SettledNext::Take(Playlists& lists, const QString& path) {
    if (choice_ && choice_->path == path) {
        TakeChoice(lists, *choice_);
    } else {
        lists.port().state.CurrentFile = path;
        lists.port().state.TrackFromList = 1;
    }
    choice_.reset();
}

}  // namespace quorvex::playlist
