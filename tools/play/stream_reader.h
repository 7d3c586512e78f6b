// The thread that reads a host's packet stream for the player. It never
// stops reading while the player runs (a host blocked in a write would stop
// its frame loop), except on purpose for a pause. It plays the sound itself,
// so the sound goes on whatever the window's thread is busy with; it keeps
// only the latest picture and passes status messages on in order, and wakes
// the window's thread with an SDL event whenever it has news.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio_out.h"
#include "decoder/packet_decoder.h"
#include "launch/host_link.h"

// What the reader has gathered since the window's thread last looked.
struct StreamNews {
  bool hasFrame = false;
  DecodedPacket frame;         // the latest video packet, when hasFrame
  uint64_t framesSkipped = 0;  // pictures replaced before they were shown
  std::vector<std::string> statuses;
  std::vector<std::string> notes;     // lines for standard output: the sound's rates
  std::vector<std::string> warnings;  // for standard error: the sound device failing
  bool ended = false;                 // the stream has ended
  std::string streamError;            // set when it was not a packet stream
};

struct SoundStats {
  double queueMs = 0;
  uint64_t padded = 0, dropped = 0;  // frames, over the whole run
};

struct StreamReader {
  HostLink* host = nullptr;
  uint32_t wakeEvent = 0;  // SDL event type pushed when there is news
  std::thread thread;
  AudioOut sound;    // the reader thread's own
  std::mutex mutex;  // guards everything below
  std::condition_variable resumed;
  StreamNews news;
  DecodedPacket shown;  // a frame the window is done with: its memory takes a later one
  SoundStats stats;
  bool paused = false;
  bool wakePending = false;
};

// Starts the thread on `host`'s stream.
void startStreamReader(StreamReader* reader, HostLink* host, uint32_t wakeEvent);

// Moves the news gathered so far into *out (replacing its content).
void takeStreamNews(StreamReader* reader, StreamNews* out);

// Hands back a frame the window has drawn, so that a later frame reuses its
// memory instead of fresh pages (a page fault per 4 KiB is slow on some
// machines). *frame is left empty or holds a smaller buffer.
void returnFrame(StreamReader* reader, DecodedPacket* frame);

SoundStats soundStats(StreamReader* reader);

// Stops (true) or resumes reading and playing; a stopped reader lets the host
// block in its next write, which holds its frame loop.
void pauseStreamReader(StreamReader* reader, bool paused);

// Resumes a paused reader, waits for the end of the stream (the host must be
// ending) and closes the sound device.
void joinStreamReader(StreamReader* reader);
