#include "settings/output_choice.h"

#include <algorithm>

namespace quorvex::settings {

std::vector<platform::OutputDevice> OutputChoices(const std::vector<platform::OutputDevice>& listed,
                                                  const QString& chosen) {
    std::vector<platform::OutputDevice> items{{QString(), QStringLiteral("自動")}};
    for (const platform::OutputDevice& d : listed) {
        if (d.id.isEmpty()) continue;
        const bool seen = std::any_of(items.begin(), items.end(),
                                      [&d](const platform::OutputDevice& i) { return i.id == d.id; });
        if (!seen) items.push_back(d);
    }
    const bool listedChosen = std::any_of(items.begin(), items.end(),
                                          [&chosen](const platform::OutputDevice& i) { return i.id == chosen; });
    if (!listedChosen)
        items.push_back({chosen, platform::DeviceLabelOf(chosen) + QStringLiteral(" (見つかりません)")});
    return items;
}

}  // namespace quorvex::settings
