// Remote keys on the wire: a key of the key file turned into the body of
// "/RS485Cmd.cgi" and sent to the current unit, with the request parameters
// that address the recorder or the RS-485 device behind it.
#pragma once

#include "core/cgi_request.h"
#include "liveview/ctrl_file.h"
#include "w32/base.h"

// The building buffer of a command body: count, at most 61 command bytes,
// repeat count and repeat interval.
constexpr int RS485_BODY_SIZE = 64;
constexpr w32::BYTE RS485_REPEAT_INTERVAL = 0x32;
// Options of a key send: leave out the Pelco parameters.
constexpr w32::WORD RS485_NO_PELCO = 0x200;

// Builds the body of a key into `body` (RS485_BODY_SIZE bytes) and answers
// its length (n + 3), or 0 when the key is undefined or its codes do not
// make a body: more command bytes than the buffer holds, an alternative or
// ACTION/PRESET form without its separator, a raw form that runs out of
// codes before its end.
int BuildRs485Body(const KeyCommand& key, w32::BYTE repeat, w32::BYTE* body);

// Adds the parameters that address the current unit after "Control":
// MASTER, CH and the Pelco pair, by model and unit kind. `noPelco` leaves
// out the Pelco pair; `pelcoDForDvr` lets type 25 ("PTZ PELCO D") count as
// Pelco for a current recorder on the 652M, 351H family and 830T.
void AddRs485UnitParams(CCgiRequest& request, bool noPelco, bool pelcoDForDvr);

// Builds and sends one key; 1 sent, 0 not (after a message box).
int SendRs485KeyCode(const KeyCommand& key, w32::BYTE repeat, w32::WORD options);
// Sends key slot `keyIndex` (0-66) of the current unit's record, with the
// turbo repeat step when `turbo` is nonzero.
void SendDvrKey(int turbo, int keyIndex);
