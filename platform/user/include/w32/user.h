// The window system: every header of the user module.
//   w32/messages.h       message numbers, MSG, parameter helpers
//   w32/window.h         classes, windows, geometry, hierarchy, regions, metrics
//   w32/message_queue.h  queues, send/post, timers, modal loops
//   w32/paint.h          update regions, WM_PAINT, window device contexts
//   w32/input.h          capture, activation, focus, keys, cursors, leave tracking
//   w32/presenter.h      the presenter interface, screen settings, raw input
#pragma once

#include "w32/input.h"
#include "w32/message_queue.h"
#include "w32/messages.h"
#include "w32/paint.h"
#include "w32/presenter.h"
#include "w32/window.h"
