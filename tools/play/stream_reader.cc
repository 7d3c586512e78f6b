/*
 * Runs the thread that drains the host's stream, plays sound blocks at once and gathers pictures,
 * statuses and messages in StreamReader::news. The window thread is woken by an SDL event,
 * collects everything with takeStreamNews and gives drawn frames back through returnFrame.
 * Reading, decoding and playing happen outside the mutex, which is held only to publish results.
 * Picture buffers circulate between both threads and the decoder to save allocations.
 */
#include "stream_reader.h"

#include <SDL_events.h>

#include <utility>

namespace {

void wake(StreamReader* r) {
  // Called with the lock held: one wake-up event at a time is enough.
  if (r->wakePending) return;
  // Stays set until takeStreamNews clears it, so a busy window thread finds one event rather than
  // a queue of them.
  r->wakePending = true;
  SDL_Event e{};
  e.type = r->wakeEvent;
  SDL_PushEvent(&e);
}

void waitWhilePaused(StreamReader* r) {
  std::unique_lock<std::mutex> lock(r->mutex);
  if (!r->paused) return;
  pauseSound(&r->sound, true);
  // The wait releases the mutex, so the window thread can still take news and lift the pause.
  r->resumed.wait(lock, [r] { return !r->paused; });
  pauseSound(&r->sound, false);
}

// Plays a sound block; a line for the terminal when the device opened or failed.
void play(StreamReader* r, const DecodedPacket& p, StreamNews* lines) {
  bool opened = false;
  std::string err;
  if (!playSound(&r->sound, p.audioRate(), p.audioSamples(), p.audioFrames(), &opened, &err)) {
    lines->warnings.push_back(err + "; going on without sound at this rate");
  } else if (opened) {
    lines->notes.push_back("sound " + std::to_string(p.audioRate()) + " Hz");
  }
}

void readLoop(StreamReader* r) {
  PacketDecoder decoder;
  std::vector<uint8_t> buffer(1 << 20);
  std::vector<DecodedPacket> packets;
  StreamNews lines;  // notes and warnings of one read
  bool broken = false;
  for (;;) {
    waitWhilePaused(r);
    long long n = readHostStream(r->host, buffer.data(), buffer.size());
    if (n <= 0) break;
    if (broken) continue;  // keep draining so the host is never blocked
    packets.clear();
    lines = StreamNews{};
    broken = !decodePackets(&decoder, buffer.data(), size_t(n), &packets);
    for (const DecodedPacket& p : packets) {
      if (p.kind == 2) play(r, p, &lines);
    }
    // Read before locking, as the sound device is this thread's own; the copy is what soundStats
    // hands out.
    SoundStats stats{soundQueueMs(&r->sound), r->sound.padded, r->sound.dropped};
    std::lock_guard<std::mutex> lock(r->mutex);
    recyclePacket(&decoder, &r->shown);  // for the next read's frames
    StreamNews& news = r->news;
    // A read that brought only sound leaves this false and does not wake the window.
    bool told = !lines.notes.empty() || !lines.warnings.empty() || broken;
    for (DecodedPacket& p : packets) {
      if (p.kind == 1) {
        // Three pictures arriving before the window looks leave the third in place and add 2 to
        // framesSkipped.
        if (news.hasFrame) {
          ++news.framesSkipped;
          recyclePacket(&decoder, &news.frame);  // its memory takes a later frame
        }
        news.frame = std::move(p);
        news.hasFrame = told = true;
      } else if (p.kind == 3) {
        news.statuses.push_back(p.statusText());
        told = true;
      }
    }
    news.notes.insert(news.notes.end(), lines.notes.begin(), lines.notes.end());
    news.warnings.insert(news.warnings.end(), lines.warnings.begin(), lines.warnings.end());
    if (broken) news.streamError = decoder.error;
    r->stats = stats;
    if (told) wake(r);
  }
  closeSound(&r->sound);
  std::lock_guard<std::mutex> lock(r->mutex);
  // Skipped for a broken stream, so the first error is kept.
  if (!broken && !finishDecoding(&decoder)) r->news.streamError = decoder.error;
  r->news.ended = true;
  wake(r);
}

}  // namespace

void startStreamReader(StreamReader* r, HostLink* host, uint32_t wakeEvent) {
  // Both fields are set before the thread starts because it reads them without the lock.
  r->host = host;
  r->wakeEvent = wakeEvent;
  r->thread = std::thread(readLoop, r);
}

void takeStreamNews(StreamReader* r, StreamNews* out) {
  std::lock_guard<std::mutex> lock(r->mutex);
  *out = std::move(r->news);
  r->news = StreamNews{};
  r->news.ended = out->ended;  // the end stays known
  // Cleared under the same lock that empties the news, so anything arriving later pushes a new
  // event.
  r->wakePending = false;
}

void returnFrame(StreamReader* r, DecodedPacket* frame) {
  std::lock_guard<std::mutex> lock(r->mutex);
  // Keeps the larger buffer, the one more likely to hold a later frame without growing.
  if (frame->payload.capacity() > r->shown.payload.capacity()) std::swap(r->shown, *frame);
}

SoundStats soundStats(StreamReader* r) {
  std::lock_guard<std::mutex> lock(r->mutex);
  return r->stats;
}

void pauseStreamReader(StreamReader* r, bool paused) {
  {
    std::lock_guard<std::mutex> lock(r->mutex);
    r->paused = paused;
  }
  r->resumed.notify_all();
}

void joinStreamReader(StreamReader* r) {
  // A paused reader would never reach the end of the stream, and the join would hang.
  pauseStreamReader(r, false);
  if (r->thread.joinable()) r->thread.join();
}
