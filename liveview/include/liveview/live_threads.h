// The live picture's threads: the stream receiver, which cuts the device's
// "/Getvideo.cgi" stream into frames in the socket buffers; the decode
// thread, which decodes each frame into the image slot and pools it for the
// recorders; and the display thread, which has each decoded frame drawn on
// the message-dispatch thread (kernel message 2) and frees the slot after.
//
// The chain is one frame per stage: the receiver cannot fill a socket buffer
// before the decoder released the previous one, and the decoder cannot
// decode before the previous frame's pixels were read by the drawing (which
// gives the slot back as soon as it no longer reads it, so the next frame
// is decoded while this one is still put on the screen).
#pragma once

#include "liveview/rtph_parser.h"
#include "w32/base.h"

// The stream request for a session cookie and the PC's own address, in a
// 512-byte buffer; the request's length. `fake` adds "Fake=1" (the firmware
// upload holds such a stream open).
int BuildLiveStreamRequest(char* buffer, int size, const char* cookie, const char* localAddress,
                           bool fake);

// Stream end codes of g_dwImageError.
constexpr w32::DWORD IMAGE_ERROR_NO_DATA = 0x1001;
constexpr w32::DWORD IMAGE_ERROR_CONNECT = 0x1002;
constexpr w32::DWORD IMAGE_ERROR_ENDED = 0x1003;
constexpr w32::DWORD IMAGE_ERROR_NO_BUFFER = 0x1004;
extern volatile w32::LONG g_dwImageError;
w32::DWORD GetImageError();

// Frames the receiver dropped as malformed since the process started (size
// beyond a slot, image not a JPEG start, bad version): a count for tests and
// diagnostics.
w32::DWORD GetMalformedFrameCount();

// The socket buffer `index` and its descriptor.
w32::BYTE* SocketSlot(int index);
SocketBufferDescriptor* SocketDescriptor(int index);

// Gives the image slot of the frame being drawn back to the decode thread,
// once: the drawing calls it when it no longer reads the slot, the display
// thread when the frame job is done (for a drawing that did not).
void ReleaseShownImageSlot();

// Thread routines; the argument is not used, the result is 0.
w32::DWORD Jpeg_TCP_Get_Image_Data_Thread(w32::LPVOID);
w32::DWORD Jpeg_Compose_Image_Data_Thread(w32::LPVOID);
w32::DWORD Jpeg_Show_Image_Data_Thread(w32::LPVOID);

// 1 when the bytes start FF D8 FF DB (start of image, quantisation table).
int IsJpegFrame(const w32::BYTE* buffer, w32::DWORD length);
// Decodes a JPEG image into `destination` as bottom-up rows of width x 3
// bytes, blue-green-red, not padded; the size goes to the out arguments as
// soon as it is read. 0 when the library cannot read the image or when the
// picture is larger than one image slot (nothing is written then).
int DecodeJpegToBgr(const w32::BYTE* jpeg, w32::DWORD length, w32::BYTE* destination, int unused,
                    w32::WORD* width, w32::WORD* height);
// As DecodeJpegToBgr, with the output size given by the caller: 0 unless
// the image has exactly that size.
int DecodeJpegToBgrSized(const w32::BYTE* jpeg, w32::DWORD length, w32::BYTE* destination,
                         int width, int height);
