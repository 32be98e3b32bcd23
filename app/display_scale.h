// The scale the program draws its windows at, set before the Qt
// application starts. Scale 0 leaves it to Qt and the screen (a screen
// whose pixel ratio is 2 draws every window twice as large); 1 to 3 fix
// the whole program at that many device pixels to one window pixel
// whatever the screen says. Qt scales the logical pixels: the skinned
// window keeps its layout, its region and its hit-testing in skin pixels,
// its bitmaps are drawn nearest-neighbour and its text at the device's
// resolution.
#pragma once

#include <QByteArray>
#include <functional>
#include <vector>

namespace quorvex::app {

struct EnvironmentVariable {
    QByteArray name;
    QByteArray value;
};

// The variables scale asks for. None for 0 or a value outside 1..3, and
// none when the user's environment already chooses Qt's scale itself
// (isSet names one of Qt's scaling variables): that choice wins. A fixed
// scale sets the font resolution to 96 dots per inch, so the screen's own
// ratio does not multiply it.
std::vector<EnvironmentVariable> ScaleVariables(int scale,
                                                const std::function<bool(const char*)>& isSet);

// Reads the scale from the settings file and sets its variables. Call
// before the QApplication is made.
void ApplyScaleSetting();

}  // namespace quorvex::app
