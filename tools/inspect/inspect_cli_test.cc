// kesto_inspect as a program: what it writes for a good stream, and how it
// refuses one that is not a packet stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "kesto_version.h"
#include "launch/host_link.h"
#include "out_files.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"

namespace {

// exitCode stays -1 when the program could not be run to its end, which matches neither the 0 nor
// the 1 that the tests expect.
struct InspectRun {
  int exitCode = -1;
  std::string out, err;
};

// Runs the inspector with `input` on its standard input.
InspectRun inspect(const std::vector<std::string>& args, const std::string& input) {
  InspectRun run;
  std::string program =
      executableDirectory() + pathSeparator() + "kesto_inspect" + executableSuffix();
  HostStart start{program, args, {}};
  start.onStream = [&run](const uint8_t* data, size_t size) {
    run.out.append(reinterpret_cast<const char*>(data), size);
    return true;
  };
  HostEnd end;
  std::string err;
  // ADD_FAILURE marks the test as failed but lets this function return a value; a gtest ASSERT
  // only compiles in a function returning void. The caller goes on with whatever was collected.
  if (!runHostToEnd(start, input, 60000, &end, &err)) {
    ADD_FAILURE() << err;
    return run;
  }
  EXPECT_TRUE(end.exited);
  run.exitCode = end.exitCode;
  run.err = end.stderrText;
  return run;
}

// Puts a 9-byte header before the payload: the magic, one kind byte and the payload length in 4
// bytes, lowest first. The offsets the tests expect are sums of these sizes.
std::string packet(uint8_t kind, const std::string& payload) {
  std::string p = "KSTO";
  p += char(kind);
  uint32_t n = uint32_t(payload.size());
  for (int i = 0; i < 4; ++i) p += char(n >> (8 * i));
  return p + payload;
}

// The char cast keeps the low byte of each shifted value, so 32000 (0x7D00) becomes 00 7D 00 00.
std::string le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
  return s;
}

// rgba is not checked against w and h, which lets a test build a packet whose length contradicts
// its size.
std::string video(uint32_t w, uint32_t h, const std::string& rgba) {
  return packet(1, le32(w) + le32(h) + rgba);
}

// The samples are interleaved pairs, so the frame count sent is half their number: {1, -1, 2, -2}
// goes out as 2 frames.
std::string audio(uint32_t rate, const std::vector<int16_t>& samples) {
  std::string p = le32(rate) + le32(uint32_t(samples.size() / 2));
  for (int16_t s : samples) p += std::string{char(s & 0xFF), char((uint16_t(s) >> 8) & 0xFF)};
  return packet(2, p);
}

// Picks a random name under the system's temporary directory but does not create it, so a test can
// tell whether the inspector did. The é takes a non-ASCII path through the arguments and file
// calls. The destructor removes the directory with all it holds.
struct TempOut {
  std::string path;
  TempOut() {
    std::random_device random;
    std::u8string p = (std::filesystem::temp_directory_path() /
                       ("kesto-inspect-" + std::to_string(random()) + "-é"))
                          .u8string();
    path.assign(p.begin(), p.end());
  }
  ~TempOut() {
    std::error_code ec;
    std::filesystem::remove_all(pathOf(path), ec);  // a leftover temporary directory harms nobody
  }
  std::string file(const std::string& name) const { return joinOutPath(path, name); }
  // A file that cannot be opened reads as an empty string and raises no failure here.
  std::string read(const std::string& name) const {
    std::ifstream in(pathOf(file(name)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST(InspectProgram, VersionAnswersAloneAndTouchesNothing) {
  TempOut out;
  // The input is no valid stream, yet the exit code must be 0: main prints the version and returns
  // before it makes the output directory or reads any input.
  InspectRun r = inspect({"--out", out.path, "--version"}, "not a stream");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, std::string("kesto_inspect ") + kKestoVersion + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(pathOf(out.path)));  // no output directory made
}

TEST(InspectProgram, RefusesWhatIsNotAPacketStream) {
  // 9 header bytes and 19 of JSON. A fault in the packet after it is therefore reported at offset
  // 28, and cutting a second copy to 20 bytes leaves 11 of its 19 payload bytes.
  std::string status = packet(3, R"({"state":"running"})");  // 28 bytes
  struct Case {
    const char* name;
    std::string stream;
    const char* error;
  } cases[] = {
      {"bad magic", "KSTX" + std::string(5, '\0'), "offset 0: bad magic"},
      {"kind 4 after a good packet", status + packet(4, ""), "offset 28: kind 4 outside 1..3"},
      {"video length that does not match its size", status + packet(1, le32(2) + le32(2) + "abc"),
       "offset 28: video length 11 does not match 8+4*2x2"},
      {"truncated packet", status + status.substr(0, 20), "offset 28: truncated packet: 11 of 19"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempOut out;
    InspectRun r = inspect({"--quiet", "--out", out.path}, c.stream);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(std::string("not a packet stream: ") + c.error), std::string::npos)
        << r.err;
    // What came before the fault is still reported.
    EXPECT_NE(r.out.find("not a packet stream: "), std::string::npos) << r.out;
  }
}

TEST(InspectProgram, WritesFramesSoundStatusLinesAndSummary) {
  // The explicit lengths are needed because the pixels contain zero bytes, where a plain C string
  // would end.
  const std::string red("\xff\x00\x00\xff", 4), blue("\x00\x00\xff\xff", 4);
  std::string frame0 = red + blue + blue + red;               // 2 x 2
  std::string frame1 = blue + blue + blue + red + red + red;  // 3 x 2
  std::string stream =
      packet(3, R"({"library":"Kesto Demo","message":"m","state":"core","version":"1.0"})") +
      packet(3, "") + video(2, 2, frame0) + audio(44100, {1, -1, 2, -2}) + audio(32000, {7, 7}) +
      video(3, 2, frame1) + audio(44100, {3, -3}) + packet(3, R"({"state":"stopped"})");
  TempOut out;
  // The stream object is a temporary, so the file is flushed and closed at the end of this
  // statement, before the inspector opens it.
  std::ofstream(pathOf(out.path + ".bin"), std::ios::binary) << stream;
  InspectRun r = inspect({"--quiet", "--png-every", "1", "--out", out.path, out.path + ".bin"}, "");
  std::error_code ec;
  // The stream file lies beside the output directory, not in it, so TempOut's destructor would
  // leave it behind.
  std::filesystem::remove(pathOf(out.path + ".bin"), ec);
  EXPECT_EQ(r.exitCode, 0) << r.err;

  // Each PNG decodes to exactly the frame's pixels.
  for (const auto& [name, w, h, rgba] : {std::tuple{"frame-000000.png", 2, 2, frame0},
                                         std::tuple{"frame-000001.png", 3, 2, frame1}}) {
    std::string png = out.read(name);
    int pw = 0, ph = 0, channels = 0;
    // The last argument makes stb_image return four channels whatever the PNG stores, so the bytes
    // compare directly with the RGBA sent.
    uint8_t* pixels = stbi_load_from_memory(reinterpret_cast<const uint8_t*>(png.data()),
                                            int(png.size()), &pw, &ph, &channels, 4);
    ASSERT_NE(pixels, nullptr) << name;
    EXPECT_EQ(pw, w);
    EXPECT_EQ(ph, h);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pixels), size_t(w * h * 4)), rgba) << name;
    stbi_image_free(pixels);
  }
  std::string sheet = out.read("contact-sheet.png");
  int sw = 0, sh = 0, sc = 0;
  ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const uint8_t*>(sheet.data()),
                                    int(sheet.size()), &sw, &sh, &sc));
  // Default cells are 160 wide and, at 4:3, 120 high, with 4 pixels around and between them: 332 x
  // 128.
  EXPECT_EQ(sw, 4 + 160 + 4 + 160 + 4);  // two cells side by side
  EXPECT_EQ(sh, 4 + 120 + 4);

  // One WAV per rate, holding that rate's samples in order.
  std::string wav44 = out.read("audio-44100.wav"), wav32 = out.read("audio-32000.wav");
  ASSERT_EQ(wav44.size(), 44u + 12u);
  // Samples 1, -1, 2, -2 from the first 44100 Hz packet, then 3, -3 from the second. The 32000 Hz
  // packet between them must not split or enter this file.
  EXPECT_EQ(wav44.substr(44), std::string("\x01\x00\xff\xff\x02\x00\xfe\xff\x03\x00\xfd\xff", 12));
  ASSERT_EQ(wav32.size(), 44u + 4u);
  // Bytes 24 to 27 of a canonical WAV header hold the sample rate.
  EXPECT_EQ(wav32.substr(24, 4), le32(32000));

  std::string lines = out.read("status.jsonl");
  // Each line gives the video packets seen before the status and the byte offset where its packet
  // starts, both 0 for the first.
  EXPECT_NE(lines.find(R"("frames":0,"offset":0,"status":{"library":"Kesto Demo")"),
            std::string::npos)
      << lines;
  // The first packet takes 9 + 69 = 78 bytes. The second has an empty payload, which is logged as
  // null.
  EXPECT_NE(lines.find(R"("frames":0,"offset":78,"status":null})"), std::string::npos) << lines;
  // 78 + 9 for the empty status, 33 for the 2x2 frame, 25 and 21 for sound, 41 for the 3x2 frame
  // and 21 for the last sound make 228.
  EXPECT_NE(lines.find(R"("frames":2,"offset":228,"status":{"state":"stopped"}})"),
            std::string::npos)
      << lines;

  for (const char* expected :
       {"core: Kesto Demo 1.0\n", "frames: 2\n", "  2x2: 1\n", "  3x2: 1\n", "  44100 Hz: 3 frames",
        "  32000 Hz: 1 frames", "errors: 1\n", "png: 2 written, 0 skipped"}) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  }
  // Standard output starts with the summary and goes on with the line counting written files, so
  // only its beginning is compared.
  EXPECT_EQ(out.read("summary.txt"), r.out.substr(0, out.read("summary.txt").size()));
}

}  // namespace
