#include "stream_reader.h"

#include <SDL_events.h>

namespace {

// Sound a reader keeps for a window that does not take it (it is moved or
// stalled): about a second of a 60 fps stream. Older blocks go first.
constexpr size_t kMaxSoundBlocks = 64;

void keepPacket(StreamNews* news, DecodedPacket&& p) {
  if (p.kind == 1) {
    if (news->hasFrame) ++news->framesSkipped;
    news->frame = std::move(p);
    news->hasFrame = true;
  } else if (p.kind == 2) {
    SoundBlock block;
    block.rate = p.audioRate();
    block.samples.assign(p.audioSamples(), p.audioSamples() + 2 * size_t(p.audioFrames()));
    if (news->sound.size() >= kMaxSoundBlocks) {
      news->sound.erase(news->sound.begin());
      ++news->soundDropped;
    }
    news->sound.push_back(std::move(block));
  } else {
    news->statuses.push_back(p.statusText());
  }
}

void wake(StreamReader* r) {
  // Called with the lock held: one wake-up event at a time is enough.
  if (r->wakePending) return;
  r->wakePending = true;
  SDL_Event e{};
  e.type = r->wakeEvent;
  SDL_PushEvent(&e);
}

void readLoop(StreamReader* r) {
  PacketDecoder decoder;
  std::vector<uint8_t> buffer(1 << 20);
  std::vector<DecodedPacket> packets;
  bool broken = false;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(r->mutex);
      r->resumed.wait(lock, [r] { return !r->paused; });
    }
    long long n = readHostStream(r->host, buffer.data(), buffer.size());
    if (n <= 0) break;
    if (broken) continue;  // keep draining so the host is never blocked
    packets.clear();
    broken = !decodePackets(&decoder, buffer.data(), size_t(n), &packets);
    std::lock_guard<std::mutex> lock(r->mutex);
    for (DecodedPacket& p : packets) keepPacket(&r->news, std::move(p));
    if (broken) r->news.streamError = decoder.error;
    if (!packets.empty() || broken) wake(r);
  }
  std::lock_guard<std::mutex> lock(r->mutex);
  if (!broken && !finishDecoding(&decoder)) r->news.streamError = decoder.error;
  r->news.ended = true;
  wake(r);
}

}  // namespace

void startStreamReader(StreamReader* r, HostLink* host, uint32_t wakeEvent) {
  r->host = host;
  r->wakeEvent = wakeEvent;
  r->thread = std::thread(readLoop, r);
}

void takeStreamNews(StreamReader* r, StreamNews* out) {
  std::lock_guard<std::mutex> lock(r->mutex);
  *out = std::move(r->news);
  r->news = StreamNews{};
  r->news.ended = out->ended;  // the end stays known
  r->wakePending = false;
}

void pauseStreamReader(StreamReader* r, bool paused) {
  {
    std::lock_guard<std::mutex> lock(r->mutex);
    r->paused = paused;
  }
  r->resumed.notify_all();
}

void joinStreamReader(StreamReader* r) {
  pauseStreamReader(r, false);
  if (r->thread.joinable()) r->thread.join();
}
