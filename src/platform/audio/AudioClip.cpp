#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "platform/core/LogFormat.h"
#include "platform/core/Resources.h"

namespace sl {

namespace {

// Ten minutes of stereo at 48 kHz: anything longer is not a game sound but a mistake.
constexpr int64_t kMaxFrames = int64_t(48000) * 600;

std::atomic<uint64_t> g_nextId{1};

// By resolved file path. Strong references: the game has a few dozen small clips and
// decoding them again on every scene load would cost more than keeping them.
std::unordered_map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

std::string StemOf(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

int16_t ToPcm16(float s) {
    s = std::clamp(s, -1.0f, 1.0f);
    return int16_t(std::lrint(s * 32767.0f));
}

// A content path must stay inside the content folder.
bool ValidContentPath(const std::string& p) {
    if (p.empty()) return false;
    std::filesystem::path fp(p);
    if (fp.is_absolute()) return false;
    for (auto& part : fp)
        if (part == "..") return false;
    return true;
}

// Clips made in code, so that copies of a source holding one (Instantiate writes and reads
// the fields) find it again: written as "mem:<id>".
std::unordered_map<uint64_t, std::weak_ptr<AudioClip>>& MadeInCode() {
    static std::unordered_map<uint64_t, std::weak_ptr<AudioClip>> clips;
    return clips;
}

constexpr const char* kMemPrefix = "mem:";

}  // namespace

namespace {
bool g_decodeSamples = true;
}

void AudioClip::SetDecodeSamples(bool decode) {
    if (decode == g_decodeSamples) return;
    g_decodeSamples = decode;
    ClearCache();  // clips cached the other way would be wrong now
}

AudioClip::AudioClip(std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)), id_(g_nextId++) {}

bool AudioClip::Decode(const std::string& file, std::string& error) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) {
        std::error_code ec;
        error = std::filesystem::exists(file, ec) ? sf_strerror(nullptr) : "no such file";
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 192000 || info.frames < 1 ||
        info.frames > kMaxFrames) {
        sf_close(f);
        error = "unsupported layout (" + std::to_string(info.channels) + " channels, " +
                std::to_string(info.samplerate) + " Hz, " + std::to_string(info.frames) + " frames)";
        return false;
    }
    // The header gives the layout and length; the samples wait for the first play, unless
    // nothing will be heard (the silent output needs only the length).
    frames_ = info.frames;
    channels_ = info.channels <= 2 ? info.channels : 1;  // more than stereo: folded to mono
    frequency_ = info.samplerate;
    sf_close(f);
    file_ = file;
    pending_ = g_decodeSamples;
    return true;
}

const std::vector<int16_t>& AudioClip::data() const {
    if (pending_) DecodeSamples();
    return data_;
}

void AudioClip::ReleaseSamples() const {
    if (file_.empty() || pending_) return;
    std::vector<int16_t>().swap(data_);
    pending_ = true;
}

void AudioClip::DecodeSamples() const {
    pending_ = false;
    SF_INFO info{};
    SNDFILE* f = sf_open(file_.c_str(), SFM_READ, &info);
    if (!f || info.channels < 1) {
        if (f) sf_close(f);
        Log::Warningf("Audio clip \"{}\" is silent: the file can no longer be read", path_);
        return;
    }
    // Read as float and convert ourselves: libsndfile's own float-to-short path does not
    // clamp the overshoot that lossy decoders produce.
    sf_count_t frames = std::min<sf_count_t>(info.frames, frames_);
    std::vector<float> in(size_t(frames) * size_t(info.channels));
    sf_count_t got = sf_readf_float(f, in.data(), frames);
    sf_close(f);
    if (got <= 0) {
        Log::Warningf("Audio clip \"{}\" is silent: no audio could be decoded", path_);
        return;
    }
    // The length told at load holds: a short read ends in silence.
    data_.assign(size_t(frames_) * size_t(channels_), 0);
    for (sf_count_t i = 0; i < got; ++i) {
        const float* frame = &in[size_t(i) * size_t(info.channels)];
        if (channels_ == info.channels) {
            for (int c = 0; c < channels_; ++c)
                data_[size_t(i) * size_t(channels_) + size_t(c)] = ToPcm16(frame[c]);
        } else {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c) sum += frame[c];
            data_[size_t(i)] = ToPcm16(sum / float(info.channels));
        }
    }
}

std::shared_ptr<AudioClip> AudioClip::Obtain(const std::string& file, const std::string& path,
                                             const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(file); it != cache.end()) {
        // First loaded by file name (a tool), now named by a scene: copies must write the
        // scene's content path.
        if (!ValidContentPath(it->second->path_) && ValidContentPath(path)) it->second->path_ = path;
        return it->second;
    }
    auto clip = std::make_shared<AudioClip>(name, path);
    std::string error;
    if (!clip->Decode(file, error)) Log::Warningf("Audio clip \"{}\" is silent: {}", path, error);
    cache.emplace(file, clip);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& filePath, const std::string& name) {
    std::string dir = Resources::ContentDir() + "/";
    std::string path = filePath.rfind(dir, 0) == 0 ? filePath.substr(dir.size()) : filePath;
    return Obtain(filePath, path, name.empty() ? StemOf(filePath) : name);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& contentPath) {
    return LoadFrom(Resources::ContentDir(), contentPath);
}

std::shared_ptr<AudioClip> AudioClip::LoadFrom(const std::string& contentDir,
                                               const std::string& contentPath) {
    if (!ValidContentPath(contentPath)) {
        Log::Warningf("Audio clip \"{}\" is silent: not a path inside the content folder", contentPath);
        return std::make_shared<AudioClip>(StemOf(contentPath), contentPath);
    }
    return Obtain(contentDir + "/" + contentPath, contentPath, StemOf(contentPath));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::string& name,
                                                  const std::vector<float>& interleaved, int channels,
                                                  int frequency) {
    auto clip = std::make_shared<AudioClip>(name, "");
    if (channels < 1 || channels > 2 || frequency < 1 || interleaved.size() < size_t(channels)) return clip;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->frames_ = int64_t(interleaved.size() / size_t(channels));
    clip->data_.resize(size_t(clip->frames_) * size_t(channels));
    for (size_t i = 0; i < clip->data_.size(); ++i) clip->data_[i] = ToPcm16(interleaved[i]);
    auto& made = MadeInCode();
    if (made.size() > 256)  // forget the ones no longer alive now and then
        std::erase_if(made, [](auto& kv) { return kv.second.expired(); });
    made[clip->id_] = clip;
    return clip;
}

void AudioClip::ClearCache() {
    Cache().clear();
}

bool FieldCodec<std::shared_ptr<AudioClip>>::Read(const Value& v, std::shared_ptr<AudioClip>& out,
                                                  LoadContext& ctx, std::string& err) {
    out = nullptr;
    if (v.isNull()) return true;
    if (!v.isString()) {
        err = std::string("expected a sound's path such as \"sounds/coin.ogg\", found ") + v.typeName();
        return false;
    }
    const std::string& p = v.asString();
    if (p.rfind(kMemPrefix, 0) == 0) {
        auto& made = MadeInCode();
        auto it = made.find(std::strtoull(p.c_str() + 4, nullptr, 10));
        out = it != made.end() ? it->second.lock() : nullptr;
        if (!out) Log::Warningf("Audio clip \"{}\" made in code is gone; the copy holds none", p);
        return true;
    }
    if (!ValidContentPath(p)) {
        err = "\"" + p + "\" is not a path inside the content folder";
        return false;
    }
    out = AudioClip::LoadFrom(ctx.ContentDir(), p);
    return true;
}

Value FieldCodec<std::shared_ptr<AudioClip>>::Write(const std::shared_ptr<AudioClip>& clip,
                                                    const SaveContext&) {
    if (!clip) return Value{};
    if (clip->path().empty()) return kMemPrefix + std::to_string(clip->id());
    return clip->path();
}

}  // namespace sl
