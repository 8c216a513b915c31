/*
 * Samples, stores and restores recorded poses kept in one flat array, where body b of sample i
 * sits at i * bodies.size() + b. Encode and Decode are mirror images: both predict each coordinate
 * from the same quantised history, so any change to the field order, the units or the prediction
 * has to be made in both. ToText and FromText only add a base64 layer and leave the checks of the
 * content to Decode.
 */
#include "platform/store/PoseTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace sl {
namespace {

constexpr char kMagic[4] = {'S', 'L', 'P', 'T'};
constexpr double kPositionUnit = 256.0;                         // steps a metre (4 mm)
constexpr double kAngleUnit = 4096.0 / (2 * std::numbers::pi);  // steps a radian (a 4096th of a turn)
// Decode tests both limits before it reserves memory, so a header can ask for at most 64 * 36000
// poses.
constexpr size_t kMaxBodies = 64;
constexpr size_t kMaxSamples = 20 * 60 * 30;  // half an hour at 20 a second

uint32_t Checksum(std::string_view bytes) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : bytes) {
        // The cast keeps a signed char of 0x80 or above from spreading ones into the upper bits,
        // so the sum is the same on every platform.
        h ^= uint8_t(c);
        h *= 16777619u;
    }
    return h;
}

struct Writer {
    std::string out;
    void U8(uint8_t v) { out.push_back(char(v)); }
    // Low byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
    }
    void F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    // Zigzag maps 0, -1, 1, -2 to 0, 1, 2, 3, so small values of either sign stay short. Seven
    // bits go in each byte, lowest first, with the high bit meaning more follow: -64 to 63 take
    // one byte, and 64 becomes 80 01 in hex.
    void Varint(int64_t v) {
        uint64_t z = (uint64_t(v) << 1) ^ uint64_t(v >> 63);  // zigzag
        while (z >= 0x80) {
            U8(uint8_t(z | 0x80));
            z >>= 7;
        }
        U8(uint8_t(z));
    }
};

struct Reader {
    std::string_view in;
    size_t at = 0;
    // Stays false after the first failed read, and reads past the end give 0, so callers can check
    // once after several reads.
    bool ok = true;
    uint8_t U8() {
        if (at >= in.size()) {
            ok = false;
            return 0;
        }
        return uint8_t(in[at++]);
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(U8()) << (8 * i);
        return v;
    }
    float F32() {
        uint32_t u = U32();
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    int64_t Varint() {
        uint64_t z = 0;
        // Shifts 0 to 63 allow ten bytes, enough for 64 bits; if the tenth still has its high bit
        // set, the read fails.
        for (int shift = 0; ok && shift < 64; shift += 7) {
            uint8_t b = U8();
            z |= uint64_t(b & 0x7f) << shift;
            // Undoes the zigzag: z = 3 gives 1 ^ -1, which is -2.
            if (!(b & 0x80)) return int64_t(z >> 1) ^ -int64_t(z & 1);
        }
        ok = false;
        return 0;
    }
};

// Rounds to the nearest step, so 1.5 m is 384 and a position is off by at most half a step.
int64_t Quantise(double v, double unit) {
    return int64_t(std::llround(v * unit));
}

// The angle step nearest to `previous` that stands for the same direction, so a body turning
// past half a turn codes as a small step, not a jump.
int64_t QuantiseAngle(float angle, int64_t previous) {
    int64_t q = Quantise(angle, kAngleUnit);
    // The remainder keeps the sign of the difference and stays within 4095 either way, so one
    // correction is enough. With previous 2000 and q -2000, d goes from -4000 to 96 and the result
    // is 2096.
    int64_t d = (q - previous) % 4096;
    if (d > 2048) d -= 4096;
    if (d < -2048) d += 4096;
    return previous + d;
}

float LerpAngle(float a, float b, float t) {
    // The remainder lies within half a turn either way, so the blend takes the short way round:
    // from 3.0 to -3.0 it moves forward by about 0.28, not back by 6.
    float d = std::remainder(b - a, float(2 * std::numbers::pi));
    return a + d * t;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

float PoseTrack::duration() const {
    size_t n = sampleCount();
    // n samples span n - 1 intervals: 41 samples at 20 a second last 2 s.
    return n < 2 ? 0.0f : float(n - 1) / rate;
}

void PoseTrack::Add(const std::vector<PlanarPose>& sample) {
    // Surplus poses are dropped here and missing ones filled with zeros below, so the array stays
    // a whole number of samples.
    poses.insert(poses.end(), sample.begin(), sample.begin() + long(std::min(sample.size(), bodies.size())));
    for (size_t i = sample.size(); i < bodies.size(); ++i) poses.push_back({});
}

void PoseTrack::PosesAt(float t, std::vector<PlanarPose>& out) const {
    size_t n = sampleCount(), nb = bodies.size();
    out.assign(nb, {});
    if (n == 0) return;
    // At rate 20, t = 0.13 gives f = 2.6: samples 2 and 3, blended at 0.6. At the last sample j
    // equals i, so nothing past the end is read.
    float f = std::clamp(t * rate, 0.0f, float(n - 1));
    size_t i = std::min(size_t(f), n - 1);
    size_t j = std::min(i + 1, n - 1);
    float u = f - float(i);
    for (size_t b = 0; b < nb; ++b) {
        const PlanarPose& p = poses[i * nb + b];
        const PlanarPose& q = poses[j * nb + b];
        out[b] = {p.x + (q.x - p.x) * u, p.y + (q.y - p.y) * u, LerpAngle(p.angle, q.angle, u)};
    }
}

float PoseTrack::TimeAtX(size_t b, float x) const {
    size_t n = sampleCount(), nb = bodies.size();
    if (b >= nb) return -1;
    for (size_t i = 0; i < n; ++i) {
        float xi = poses[i * nb + b].x;
        if (xi < x) continue;
        if (i == 0) return 0;
        float xp = poses[(i - 1) * nb + b].x;
        // The sample before was still short of x. With xp = 1, xi = 3 and x = 1.5, u is 0.25, a
        // quarter of the interval.
        float u = xi > xp ? (x - xp) / (xi - xp) : 1.0f;
        return (float(i - 1) + u) / rate;
    }
    return -1;
}

std::string PoseTrack::Encode() const {
    Writer w;
    w.out.append(kMagic, 4);
    w.U8(kVersion);
    w.F32(rate);
    w.F32(time);
    w.U32(uint32_t(bike));
    w.U8(uint8_t(bodies.size()));
    for (size_t b = 0; b < bodies.size(); ++b) {
        // The length is stored in one byte, hence the cut at 255.
        std::string_view name = std::string_view(bodies[b]).substr(0, 255);
        w.U8(uint8_t(name.size()));
        w.out.append(name);
        // A body without a depth gets 0, so the decoder finds one for each name.
        w.F32(b < depth.size() ? depth[b] : 0.0f);
    }
    size_t n = sampleCount(), nb = bodies.size();
    w.U32(uint32_t(n));
    // Per body and coordinate, the last two values: the next is predicted to go on as they did.
    std::vector<int64_t> last(nb * 3 * 2, 0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t b = 0; b < nb; ++b) {
            const PlanarPose& p = poses[i * nb + b];
            // Six numbers a body: h[2c] is coordinate c two samples back and h[2c + 1] the last
            // one, so h[5] is the last angle step.
            int64_t* h = &last[b * 6];
            int64_t q[3] = {Quantise(p.x, kPositionUnit), Quantise(p.y, kPositionUnit),
                            QuantiseAngle(p.angle, h[5])};
            for (int c = 0; c < 3; ++c) {
                // Steps 100, 110, 121 are coded as 100, 10 and 1: the third is predicted as 2 *
                // 110 - 100 = 120.
                int64_t predicted = i == 0 ? 0 : i == 1 ? h[c * 2 + 1] : 2 * h[c * 2 + 1] - h[c * 2];
                w.Varint(q[c] - predicted);
                h[c * 2] = h[c * 2 + 1];
                // The history keeps the quantised value, which the decoder can rebuild exactly, so
                // rounding errors do not add up along the track.
                h[c * 2 + 1] = q[c];
            }
        }
    }
    w.U32(Checksum(w.out));
    return w.out;
}

bool PoseTrack::Decode(std::string_view bytes, PoseTrack& out, std::string& error) {
    // Cleared at once and filled only at the very end, so a failure leaves an empty track, never
    // half of one.
    out = PoseTrack{};
    if (bytes.size() < 5 || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "not a pose track";
        return false;
    }
    // Tested before the checksum, so another format is reported as such and not as damage.
    if (uint8_t(bytes[4]) != kVersion) {
        error = "unknown version " + std::to_string(uint8_t(bytes[4]));
        return false;
    }
    // Magic, version and checksum take nine bytes; with fewer, the split below would cut into the
    // version or magic.
    if (bytes.size() < 9) {
        error = "cut off";
        return false;
    }
    std::string_view body = bytes.substr(0, bytes.size() - 4);
    Reader tail{bytes.substr(bytes.size() - 4)};
    if (tail.U32() != Checksum(body)) {
        error = "damaged or cut off (checksum)";
        return false;
    }
    Reader r{body, 5};
    PoseTrack t;
    t.rate = r.F32();
    t.time = r.F32();
    t.bike = int32_t(r.U32());
    size_t nb = r.U8();
    for (size_t b = 0; b < nb && r.ok; ++b) {
        size_t len = r.U8();
        // Tested before substr, which would quietly shorten a name that runs past the end.
        if (r.at + len > body.size()) r.ok = false;
        if (!r.ok) break;
        t.bodies.emplace_back(body.substr(r.at, len));
        r.at += len;
        t.depth.push_back(r.F32());
    }
    size_t n = r.U32();
    // The rate test is written as a negation so that NaN, which fails every comparison, is
    // refused.
    if (!r.ok || !(t.rate > 0 && t.rate <= 1000) || !std::isfinite(t.time) || nb > kMaxBodies ||
        n > kMaxSamples) {
        error = "bad header";
        return false;
    }
    t.poses.reserve(n * nb);
    std::vector<int64_t> last(nb * 6, 0);
    for (size_t i = 0; i < n && r.ok; ++i) {
        for (size_t b = 0; b < nb; ++b) {
            int64_t* h = &last[b * 6];
            int64_t q[3];
            for (int c = 0; c < 3; ++c) {
                int64_t predicted = i == 0 ? 0 : i == 1 ? h[c * 2 + 1] : 2 * h[c * 2 + 1] - h[c * 2];
                // The mirror of Encode: 100, 10 and 1 become 100, 110 and 121 again.
                q[c] = predicted + r.Varint();
                h[c * 2] = h[c * 2 + 1];
                h[c * 2 + 1] = q[c];
            }
            t.poses.push_back({float(double(q[0]) / kPositionUnit), float(double(q[1]) / kPositionUnit),
                               float(double(q[2]) / kAngleUnit)});
        }
    }
    // Bytes left over after the last sample are refused as well.
    if (!r.ok || r.at != body.size()) {
        error = "damaged or cut off (samples)";
        return false;
    }
    out = std::move(t);
    return true;
}

std::string PoseTrack::ToText() const {
    std::string bytes = Encode(), text;
    // Four characters for each group of three bytes begun: 4 bytes need 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 2]));
        text.push_back(kBase64[(v >> 18) & 63]);
        text.push_back(kBase64[(v >> 12) & 63]);
        text.push_back(i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=');
        text.push_back(i + 2 < bytes.size() ? kBase64[v & 63] : '=');
    }
    return text;
}

bool PoseTrack::FromText(std::string_view text, PoseTrack& out, std::string& error) {
    std::string bytes;
    uint32_t v = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const char* p = std::strchr(kBase64, c);
        // strchr also finds the closing zero of the table, so a zero character needs its own test.
        if (!p || c == '\0') {
            error = "not base64";
            out = PoseTrack{};
            return false;
        }
        v = (v << 6) | uint32_t(p - kBase64);
        bits += 6;
        // The waiting bits run 6, 12, 10, 8 and back to 0, so four characters give three bytes.
        // Older bits stay in v, and the cast to one byte drops them.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(char(uint8_t(v >> bits)));
        }
    }
    return Decode(bytes, out, error);
}

}  // namespace sl
