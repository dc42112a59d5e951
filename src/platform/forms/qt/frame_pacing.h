// Changes to what a control shows, put on the screen together once a frame.
#pragma once

#include <QObject>
#include <functional>

namespace forms {

// Runs `show` at the next frame, about 60 times a second: the picker's timer
// writes its readouts a thousand times a second, and a repaint sent to the X
// server for each tick costs more than the screen can show. A control asking
// again before that frame keeps one turn; one that is gone by then is skipped.
void show_at_next_frame(QObject& control, std::function<void()> show);

// Brings the next frame forward: what waits is shown now.
void show_next_frame_now();

}  // namespace forms
