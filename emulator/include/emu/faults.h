// Scripted misbehaviour of the emulated device.
//
// A fault is one entry of the device's fault script. Every fault has a
// count: how many times it fires before it is used up (-1 = forever).
// Faults can be built in code or parsed from the text form used by the
// dvr-emulator program: "<kind> key=value key=value ...", for example
//   "login-busy count=2"
//   "reply path=/GetSysCfg.cgi mode=delay ms=20000"
//   "stream mode=drop at=100"
//   "event mode=motion bits=0x2 at=10 frames=20"
//   "reply path=/Getdeviceinfo.cgi mode=body body=LIFETIME=5"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace emu {

struct Fault {
  enum class Kind {
    kLoginBusy,       // "/Login.cgi" answered 202 (too many users)
    kLoginRefuse,     // "/Login.cgi" answered 401 even with a good password
    kDeviceInfoFail,  // "/Getdeviceinfo.cgi" answered with `status` (default 500)
    kReply,           // a command reply of `path` (empty = any command) misbehaves, see `mode`
    kStream,          // the next live stream: mode drop | stall | refuse | fragment (frames
                      // [at, at+frames) leave in two writes `ms` apart, the first one
                      // k + 1 bytes long for the k-th of them, so every cut point of a
                      // header and the start of its image reaches the client)
    kFrame,           // one malformed frame at index `at` of the next stream, see `mode`
    kEvent,           // header events on frames [at, at+frames) of the next stream
    kBackup,          // the next network backup: mode end6 | stall | unknown | oversize | nodata |
                      // drop (closed after block `at`, no end frame) | fragment (every frame
                      // written in pieces) | hold (a pause after block `at` until
                      // "/CancelNB.cgi" or the client closes) | gate (a pause before
                      // block `at` until Device::OpenBackupGate)
    kUpload,          // firmware upload: mode fail (chunk number `at` of a command-9 unit,
                      // or raw unit number `at` of the device, answered `status`) |
                      // drop (no answer to the last chunk of a unit, or with `at`
                      // above 0 to chunk number `at` of a unit; raw unit number `at`
                      // kept and closed without an answer) | stall (a raw upload
                      // stops being read after `at` bytes, for `ms`, then is closed) |
                      // expire (the session ends as chunk `at` of a command-9 unit, or
                      // the head of raw unit `at`, arrives, which is then refused as
                      // one of an unknown session)
    kExpire,          // sessions opened while this is set expire `ms` after login
    kDiscovery,       // the next UDP answer: mode silent | duplicate | status (`status`)
  };
  Kind kind = Kind::kReply;
  // kReply: delay | fragment | no-length | length-no-blank | lower-case-length |
  //         short-length (half the body announced, all of it sent) | no-reason |
  //         truncate | oversize (`bytes` more bytes, 300 when 0) | cut (the reply body cut
  //         to its first `bytes` bytes, announced so) | status | drop | stall | body (`body`
  //         in place of the reply text).
  // kFrame: app0 | bad-start | zero-size | bad-version | oversize | mid-start |
  //         short-size (a header whose size field is too small to be an image, the
  //         single-camera unit's below its own header length, before the frame) |
  //         corrupt (an image that starts FF D8 FF DB and cannot be decoded) |
  //         cut (the header and half the image, then the stream is closed) |
  //         stamp (the frame's time stamp is `ms` milliseconds) |
  //         gate (the stream pauses before frame `at` until Device::OpenStreamGate).
  // kEvent: motion | alarm | third | video-loss | backup.
  std::string mode;
  std::string path;    // kReply: the command path it applies to ("" = all but the login)
  int count = 1;       // firings left; -1 = forever
  int at = 0;          // frame, block or chunk index (from 0) where it starts
  int frames = 1;      // kEvent: how many frames carry the event
  int ms = 0;          // kReply delay/fragment pauses; kExpire life of a session
  int status = 0;      // kReply status / kDeviceInfoFail / kUpload fail status
  uint32_t bits = 0;   // kEvent: the event word
  std::string body;    // kReply mode body: the reply text sent instead (no blanks in text form)
  std::string option;  // kReply: only requests whose Option parameter is this ("" = any)
  int bytes = 0;       // kReply oversize / cut: byte count
};

// Parses the text form above; throws std::invalid_argument with a message
// naming the offending word (also for a mode the kind does not know).
Fault ParseFault(std::string_view text);

// The help's lines of the text form: each kind with every mode the parser
// takes and the keys it reads, indented to sit under --fault.
std::string FaultUsage();

// The text form of a fault (ParseFault(FormatFault(f)) gives f back).
std::string FormatFault(const Fault& fault);

}  // namespace emu
