#include "visual/visual_binding.h"

namespace quorvex::visual {

void AttachVisualization(player::Hooks& hooks, Visualization& visualization,
                         platform::Canvas& picture, player::Player& player) {
    hooks.startup.InitVisualization = [&visualization, &picture] {
        Visualization::PreparePicture(picture);
        visualization.InitVisualization();
    };
    hooks.ticks.Visualization = [&visualization, &player] {
        TickInput in;
        in.viewType = player.shared().ViewType;
        in.playState = player.state().PlayState;
        in.speed = player.options().FormOpt.HScroll5.value();
        visualization.Tick(in);
    };
}

}  // namespace quorvex::visual
