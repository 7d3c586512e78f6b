// The thread that reads a host's packet stream for the player. It never
// stops reading while the player runs (a host blocked in a write would stop
// its frame loop), except on purpose for a pause. It keeps only the latest
// picture, passes sound blocks and status messages on in order, and wakes the
// window's thread with an SDL event whenever it has news.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "decoder/packet_decoder.h"
#include "launch/host_link.h"

struct SoundBlock {
  uint32_t rate = 0;
  std::vector<int16_t> samples;  // interleaved stereo
};

// What the reader has gathered since the window's thread last looked.
struct StreamNews {
  bool hasFrame = false;
  DecodedPacket frame;             // the latest video packet, when hasFrame
  uint64_t framesSkipped = 0;      // pictures replaced before they were shown
  std::vector<SoundBlock> sound;   // in stream order
  uint64_t soundDropped = 0;       // blocks dropped because nobody took them
  std::vector<std::string> statuses;
  bool ended = false;              // the stream has ended
  std::string streamError;         // set when it was not a packet stream
};

struct StreamReader {
  HostLink* host = nullptr;
  uint32_t wakeEvent = 0;  // SDL event type pushed when there is news
  std::thread thread;
  std::mutex mutex;  // guards everything below
  std::condition_variable resumed;
  StreamNews news;
  bool paused = false;
  bool wakePending = false;
};

// Starts the thread on `host`'s stream.
void startStreamReader(StreamReader* reader, HostLink* host, uint32_t wakeEvent);

// Moves the news gathered so far into *out (replacing its content).
void takeStreamNews(StreamReader* reader, StreamNews* out);

// Stops (true) or resumes reading; a stopped reader lets the host block in
// its next write, which holds its frame loop.
void pauseStreamReader(StreamReader* reader, bool paused);

// Resumes a paused reader and waits for the end of the stream (the host must
// be ending).
void joinStreamReader(StreamReader* reader);
