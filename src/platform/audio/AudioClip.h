#pragma once
// A sound, decoded into 16-bit samples when first needed and shared: every source and scene file that
// names "sounds/coin.ogg" gets the same clip, so clips can be compared by pointer
// ("is the music source still holding the normal track?").
//
// A file that is missing or cannot be decoded still gives a clip (named after the file,
// no samples, length 0) and one log line per path: a scene with a broken sound loads and
// is silent there instead of failing as a whole.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/FieldCodec.h"

namespace sl {

class AudioClip {
  public:
    // The clip of a file under the content folder ("sounds/coin.ogg"), WAV or Ogg Vorbis.
    static std::shared_ptr<AudioClip> Load(const std::string& contentPath);
    // The same under another content folder (the scene loader's).
    static std::shared_ptr<AudioClip> LoadFrom(const std::string& contentDir, const std::string& contentPath);
    // The clip of a file anywhere (tools and tests); cached by this path too.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& filePath, const std::string& name = "");
    // A clip made in code from interleaved samples in -1..1 (tests, generated tones).
    static std::shared_ptr<AudioClip> FromSamples(const std::string& name,
                                                  const std::vector<float>& interleaved, int channels,
                                                  int frequency);
    // Whether clips loaded from now on keep their samples. The silent output needs only their
    // length, so it switches decoding off: start-up and memory then skip every sample.
    static void SetDecodeSamples(bool decode);
    // Forgets the shared clips (sources keep theirs alive); the next Load decodes again.
    static void ClearCache();

    const std::string& name() const { return name_; }  // file name without folder and extension
    const std::string& path() const { return path_; }  // as the scene named it; empty when made in code
    float length() const { return frames_ > 0 ? float(double(frames_) / frequency_) : 0.0f; }
    double lengthAsDouble() const { return frames_ > 0 ? double(frames_) / frequency_ : 0.0; }
    int64_t samples() const { return frames_; }  // frames per channel
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    bool loaded() const { return frames_ > 0; }  // false for a missing or broken file
    // Interleaved samples, decoded from the file on first use (a scene load reads only the
    // files' headers); a file that fails then is silent, with one log line.
    const std::vector<int16_t>& data() const;
    // Frees the samples once the sound device holds its own copy; data() decodes them again
    // should anything ask. Clips made in code keep theirs.
    void ReleaseSamples() const;
    uint64_t id() const { return id_; }  // unique for the process
    // The file the samples are read from; empty for clips made in code and broken files.
    const std::string& file() const { return file_; }

    AudioClip(std::string name, std::string path);

  private:
    static std::shared_ptr<AudioClip> Obtain(const std::string& file, const std::string& path,
                                             const std::string& name);
    bool Decode(const std::string& file, std::string& error);
    void DecodeSamples() const;
    std::string name_, path_;
    std::string file_;              // where the samples are read from when needed
    mutable bool pending_ = false;  // samples not read yet (or released)
    mutable std::vector<int16_t> data_;
    int64_t frames_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    uint64_t id_;
};

using AudioClipRef = std::shared_ptr<AudioClip>;

// Scene files name clips by content path: "clip": "sounds/coin.ogg" (null for none).
template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static bool Read(const Value& v, std::shared_ptr<AudioClip>& out, LoadContext& ctx, std::string& err);
    static Value Write(const std::shared_ptr<AudioClip>& clip, const SaveContext&);
};

}  // namespace sl
