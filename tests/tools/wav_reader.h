/*
 * Parses the bytes of a WAV file into its header fields and raw sample data, and builds silent WAV
 * bytes in memory. FileBytes supplies the bytes, ReadWav walks the chunks to fill a WavSound, and
 * Samples decodes the stored data only when asked. A file that cannot be opened comes through as
 * an empty string, which ReadWav turns into nothing.
 */
#pragma once
// Reading the WAV files the tools write, for their tests.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace rw::testing {

struct WavSound {
  uint16_t format = 0, channels = 0, bitsPerSample = 0, blockAlign = 0;
  uint32_t sampleRate = 0, byteRate = 0;
  std::string data;
  double Seconds() const { return static_cast<double>(data.size()) / byteRate; }
  // Every sample as a fraction of full scale.
  std::vector<double> Samples() const;
};

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Works from the last byte down, so 0x22 0x56 gives 0x5622, or 22050. The caller checks that the
// bytes are there.
inline uint32_t LittleEndian(const std::string& bytes, std::size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    // Without the unsigned cast, a byte of 0x80 or more could sign-extend over the higher bits.
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The sound, or nothing when the file is not a well-formed RIFF WAVE with its chunks whole.
inline std::optional<WavSound> ReadWav(const std::string& bytes) {
  // The length test comes first, so the later reads stay in range. The RIFF size leaves out its
  // own first 8 bytes.
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0 ||
      LittleEndian(bytes, 4, 4) != bytes.size() - 8) {
    return std::nullopt;
  }
  WavSound sound;
  bool haveFormat = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = LittleEndian(bytes, at + 4, 4);
    if (at + 8 + size > bytes.size()) return std::nullopt;
    if (id == "fmt " && size >= 16) {
      sound.format = static_cast<uint16_t>(LittleEndian(bytes, at + 8, 2));
      sound.channels = static_cast<uint16_t>(LittleEndian(bytes, at + 10, 2));
      sound.sampleRate = LittleEndian(bytes, at + 12, 4);
      sound.byteRate = LittleEndian(bytes, at + 16, 4);
      sound.blockAlign = static_cast<uint16_t>(LittleEndian(bytes, at + 20, 2));
      sound.bitsPerSample = static_cast<uint16_t>(LittleEndian(bytes, at + 22, 2));
      haveFormat = true;
    }
    if (id == "data") {
      if (!haveFormat) return std::nullopt;
      sound.data = bytes.substr(at + 8, size);
      return sound;
    }
    // An odd-sized chunk has a pad byte its size does not count: size 5 advances 14.
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// Channels stay interleaved, and depths other than 8 and 16 bits give an empty result.
inline std::vector<double> WavSound::Samples() const {
  std::vector<double> samples;
  if (bitsPerSample == 8) {
    // Eight-bit samples are unsigned around 128: 0 becomes -1 and 128 becomes 0.
    for (char byte : data) samples.push_back((static_cast<unsigned char>(byte) - 128) / 128.0);
  } else if (bitsPerSample == 16) {
    for (std::size_t at = 0; at + 1 < data.size(); at += 2) {
      samples.push_back(static_cast<int16_t>(LittleEndian(data, at, 2)) / 32768.0);
    }
  }
  return samples;
}

// A silent PCM WAV of the given length: what the stand-in player is timed with.
inline std::string SilentWav(double seconds, uint32_t rate = 11025) {
  // Truncating before doubling keeps samples whole: 0.5 s at 11025 Hz gives 5512 samples, 11024
  // bytes.
  const auto dataBytes = static_cast<uint32_t>(seconds * rate) * 2;
  auto put = [](std::string& out, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
  };
  std::string bytes = "RIFF";
  // 36 is 4 for "WAVE", 24 for the format chunk and 8 for the data header.
  put(bytes, 36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  put(bytes, 16, 4);
  put(bytes, 1, 2);
  put(bytes, 1, 2);
  put(bytes, rate, 4);
  put(bytes, rate * 2, 4);
  put(bytes, 2, 2);
  put(bytes, 16, 2);
  bytes += "data";
  put(bytes, dataBytes, 4);
  bytes.append(dataBytes, '\0');
  return bytes;
}

}  // namespace rw::testing
