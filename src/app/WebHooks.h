#pragma once
// The page's hooks for scripted play, exported to JavaScript (the browser test plays a
// level through them). They give input as a player would and read what a player sees:
//   riverpop_shot("X,Y" | "@R,C" | "swap")  a press and release of the pointer at that
//       world point (or cell centre), or a click of the swap button, given at the end of
//       the first game frame in which the launch gate lets a throw through, as
//       `riverpop sim --shot` and `--swap` give them (as a journal's lines hold them); 0
//       when queued, 2 when the text is none of them.
//   riverpop_click("Button" | "Popup/Button")  clicks the active button of that name
//       (inside that active popup of the canvas); 0 when clicked, 1 when there is none.
//   riverpop_query("state" | "profile" | "where W")  one JSON object: the scene, the
//       level's state, score, stars, moves left, throws queued and given, the popups on
//       show; or every key of the stored profile; or where W (a button's path as for
//       riverpop_click, or a world point as for riverpop_shot) is on the logical screen,
//       {"x", "y", "screen_w", "screen_h"}, for real mouse and touch events there.
namespace eng {
class Scene;
class Store;
}  // namespace eng

namespace riverpop {

class WebHooks {
  public:
    // The scene and store of the page's one game; both live as long as the page.
    static void Attach(eng::Scene& scene, eng::Store& store);
};

}  // namespace riverpop
