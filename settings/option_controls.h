// Plain objects with the semantics of the controls that hold options: a
// check box takes 0, 1 or 2; a scroll bar refuses values outside its range;
// an option group ignores an index it has no button for. Setting a new value
// by code runs the same handler a user's change runs; a refused value leaves
// the control as it was. The windows show and edit these objects; a change
// of a control's enabled state runs its onEnabledChange. Every handler does
// nothing until one is installed.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quorvex::settings {

// Sets an enabled flag; a change runs notify (the window showing the control).
inline void SetEnabledFlag(bool& flag, bool on, const std::function<void()>& notify) {
    if (flag == on) return;
    flag = on;
    notify();
}

// Chains `then` after what a control's handler did so far (any handler
// signature; `then` takes no arguments).
template <typename Handler, typename Then>
void After(Handler& handler, Then then) {
    handler = [first = std::move(handler), then = std::move(then)](auto... args) {
        first(args...);
        then();
    };
}

class CheckBox {
  public:
    explicit CheckBox(int16_t initial = 0) : value_(initial) {}
    int16_t value() const { return value_; }
    bool ticked() const { return value_ == 1; }
    // False (nothing changes) unless v is 0 (off), 1 (ticked) or 2 (greyed).
    bool setValue(int32_t v) {
        if (v < 0 || v > 2) return false;
        if (v != value_) {
            value_ = static_cast<int16_t>(v);
            onClick();
        }
        return true;
    }
    // A user's click: ticked becomes off, anything else ticked.
    void click() { setValue(value_ == 1 ? 0 : 1); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { SetEnabledFlag(enabled_, on, onEnabledChange); }
    std::function<void()> onClick = [] {};
    std::function<void()> onEnabledChange = [] {};  // for the window showing it

  private:
    int16_t value_;
    bool enabled_ = true;
};

class ScrollBar {
  public:
    ScrollBar(int32_t min, int32_t max, int32_t initial)
        : min_(min), max_(max), value_(initial) {}
    int32_t value() const { return value_; }
    int32_t min() const { return min_; }
    int32_t max() const { return max_; }
    // The position set (a click, a key, the end of a drag, or by code):
    // false outside min..max; a new value runs onChange.
    bool setValue(int32_t v) {
        if (v < min_ || v > max_) return false;
        if (v != value_) {
            value_ = v;
            onChange();
        }
        return true;
    }
    // The thumb dragged to v: the value follows and onScroll runs; the
    // change handler waits for the position to be set.
    bool scrollTo(int32_t v) {
        if (v < min_ || v > max_) return false;
        value_ = v;
        onScroll();
        return true;
    }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { SetEnabledFlag(enabled_, on, onEnabledChange); }
    std::function<void()> onChange = [] {};
    std::function<void()> onScroll = [] {};
    std::function<void()> onEnabledChange = [] {};

  private:
    int32_t min_, max_, value_;
    bool enabled_ = true;
};

// A control array of option buttons; exactly one is selected.
class OptionGroup {
  public:
    OptionGroup(std::initializer_list<int16_t> indexes, int16_t initial)
        : indexes_(indexes), selected_(initial) {}
    int16_t selected() const { return selected_; }
    bool has(int32_t index) const {
        return std::find(indexes_.begin(), indexes_.end(), index) != indexes_.end();
    }
    const std::vector<int16_t>& indexes() const { return indexes_; }
    // Selects the button of that index: false (nothing changes) when there
    // is none; a newly selected button runs onClick with its index.
    bool select(int32_t index) {
        if (!has(index)) return false;
        if (index != selected_) {
            selected_ = static_cast<int16_t>(index);
            onClick(selected_);
        }
        return true;
    }
    bool enabled(int32_t index) const {
        return std::find(disabled_.begin(), disabled_.end(), index) == disabled_.end();
    }
    void setEnabled(int32_t index, bool on) {
        if (enabled(index) == on) return;
        disabled_.erase(std::remove(disabled_.begin(), disabled_.end(), index), disabled_.end());
        if (!on) disabled_.push_back(static_cast<int16_t>(index));
        onEnabledChange();
    }
    std::function<void(int16_t index)> onClick = [](int16_t) {};
    std::function<void()> onEnabledChange = [] {};

  private:
    std::vector<int16_t> indexes_;
    std::vector<int16_t> disabled_;
    int16_t selected_;
};

class TextBox {
  public:
    explicit TextBox(QString initial = {}) : text_(std::move(initial)) {}
    const QString& text() const { return text_; }
    // A new text runs onChange.
    void setText(const QString& t) {
        if (t == text_) return;
        text_ = t;
        onChange();
    }
    std::function<void()> onChange = [] {};

  private:
    QString text_;
};

// A window's geometry in twips (15 twips per pixel) and whether it shows.
struct WindowModel {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool visible = false;
    // Docked to the main window: the frame's offset from the main window's
    // frame, in pixels.
    bool docked = false;
    int32_t dockX = 0;
    int32_t dockY = 0;
    bool dockRead = false;  // the settings file held a docked place to clear
};

inline constexpr int kTwipsPerPixel = 15;

}  // namespace quorvex::settings
