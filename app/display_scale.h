// The scale the program draws its windows at, chosen before the Qt
// application starts. Qt scales logical pixels: the skinned window keeps
// its layout, region and hit-testing in skin pixels, its bitmaps are drawn
// nearest-neighbour and its text at the device's resolution. So that the
// skin pixels stay whole squares the scale is a whole number wherever it
// is 2 or more:
// - SkinScale 1 to 3 fixes the whole program at that scale, whatever the
//   screen says;
// - SkinScale 0 (automatic) leaves the screen's ratio to Qt, except that a
//   ratio of 2 or more with a fraction (an X resource Xft.dpi of 240 is
//   2.5) is taken down to the whole number below it. A ratio under 2 stays
//   Qt's own.
// Qt's scaling variables set by the user win over both.
#pragma once

#include <QByteArray>
#include <functional>
#include <vector>

namespace quorvex::app {

struct EnvironmentVariable {
    QByteArray name;
    QByteArray value;
};

// The variables for a SkinScale setting (values outside 0..3 count as 0)
// on a screen of the given ratio (screen dpi / 96; 1 when unknown). isSet
// tells which variables the user's environment holds. A fixed scale also
// sets the font resolution to 96 dots per inch, so that the screen's own
// ratio does not multiply it.
std::vector<EnvironmentVariable> ScaleVariables(int setting, double screenRatio,
                                                const std::function<bool(const char*)>& isSet);

// The Xft.dpi value of an X resource database text; 0 when it has none.
double XftDpi(const QByteArray& resources);

// Reads the setting from the settings file and, on X, the screen's
// resolution, and sets the variables. Call before the QApplication exists.
void ApplyScaleSetting();

}  // namespace quorvex::app
