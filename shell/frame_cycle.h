// What TickDriver does around a screen's drawing: the frame-in-progress guard,
// taking the drawing context, the copy to the window and the end of the frame.
#pragma once

// Called by TickDriver before anything is drawn: true when a frame is still in
// progress, and then the tick period grows by 5 ms and the timer is re-armed.
bool frameGuardRefuses();
// Called by TickDriver after the speed table: marks the frame in progress and
// takes the drawing context; false (and nothing in progress) when there is none.
bool beginFrame();
// Called by TickDriver after the screen's handler has drawn: copies the buffer
// to the window, the well alone on most Playing ticks.
void presentFrame();
// Called by TickDriver last: releases the drawing context; the frame is over.
void endFrame();
