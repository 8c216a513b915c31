/*
 * Decodes picture files to RGBA with their mipmap levels, ahead of need on a worker thread and,
 * when a folder is set, through decoded copies on disk. Want queues names and starts the worker;
 * Run takes each entry from Queued through Decoding to Done. Take hands a finished picture over
 * and forgets it, or decodes on the caller's thread. mutex_ guards the entries, the queue and the
 * flags, and is released during decoding. changed_ wakes waiters when an entry is finished or the
 * worker ends.
 */
#include "platform/render/PictureLoader.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

namespace sl {

// Odd sizes round down and a side of 1 stays 1, so 5 x 1 becomes 2 x 1 by way of the blending path
// below.
std::vector<uint8_t> HalfLevel(const uint8_t* src, int w, int h, int& nw, int& nh) {
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<uint8_t> dst(size_t(nw) * size_t(nh) * 4);
    if (w == nw * 2 && h == nh * 2) {  // exact halves: the centre falls between four pixels
        for (size_t y = 0; y < size_t(nh); ++y) {
            const uint8_t* r0 = src + y * 2 * size_t(w) * 4;
            const uint8_t* r1 = r0 + size_t(w) * 4;
            uint8_t* out = dst.data() + y * size_t(nw) * 4;
            for (size_t i = 0; i < size_t(nw) * 4; ++i) {
                // Output pixel i / 4 starts 8 source bytes further on for each step: i = 5, green
                // of pixel 1, reads byte 9, and a + 4 is its right neighbour.
                size_t a = (i / 4) * 8 + i % 4;
                // Adding 2 rounds to nearest: a sum of 7 gives 2, not 1.
                out[i] = uint8_t((r0[a] + r0[a + 4] + r1[a] + r1[a + 4] + 2) / 4);
            }
        }
        return dst;
    }
    auto tap = [](int n, int dn, int i, int& i0, int& i1, float& f) {
        // Maps the output pixel's centre into the source. For 5 down to 2, pixel 0 lands on 0.75,
        // a quarter of pixel 0 and three quarters of pixel 1.
        float u = (float(i) + 0.5f) * float(n) / float(dn) - 0.5f;
        float fl = std::floor(u);
        f = u - fl;
        // At the edges both taps may fall on the same pixel; with n = 1 both are 0.
        i0 = std::clamp(int(fl), 0, n - 1);
        i1 = std::clamp(int(fl) + 1, 0, n - 1);
    };
    for (int y = 0; y < nh; ++y) {
        int y0, y1;
        float fy;
        tap(h, nh, y, y0, y1, fy);
        const uint8_t* r0 = src + size_t(y0) * size_t(w) * 4;
        const uint8_t* r1 = src + size_t(y1) * size_t(w) * 4;
        uint8_t* out = dst.data() + size_t(y) * size_t(nw) * 4;
        for (int x = 0; x < nw; ++x) {
            int x0, x1;
            float fx;
            tap(w, nw, x, x0, x1, fx);
            for (size_t c = 0; c < 4; ++c) {
                float top = float(r0[size_t(x0) * 4 + c]) * (1 - fx) + float(r0[size_t(x1) * 4 + c]) * fx;
                float bottom = float(r1[size_t(x0) * 4 + c]) * (1 - fx) + float(r1[size_t(x1) * 4 + c]) * fx;
                out[size_t(x) * 4 + c] = uint8_t(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    return dst;
}

std::vector<std::vector<uint8_t>> MipChain(std::vector<uint8_t> full, int w, int h) {
    std::vector<std::vector<uint8_t>> levels;
    levels.push_back(std::move(full));
    // Goes on until both sides are 1: 5 x 2 gives 2 x 1, then 1 x 1, three levels with the full
    // one.
    for (int lw = w, lh = h; lw > 1 || lh > 1;) {
        int nw = 0, nh = 0;
        std::vector<uint8_t> next = HalfLevel(levels.back().data(), lw, lh, nw, nh);
        levels.push_back(std::move(next));
        lw = nw;
        lh = nh;
    }
    return levels;
}

DecodedPicture DecodePicture(const std::string& file) {
    DecodedPicture p;
    int n = 0;
    // The 4 makes stb_image return RGBA whatever the file holds; n receives the file's own channel
    // count.
    uint8_t* pixels = stbi_load(file.c_str(), &p.width, &p.height, &n, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        p.error = why ? why : "cannot be read";
        return p;
    }
    size_t bytes = size_t(p.width) * size_t(p.height) * 4;
    std::vector<uint8_t> full(pixels, pixels + bytes);
    stbi_image_free(pixels);
    p.opaque = true;
    // Alpha is each fourth byte from index 3; the loop ends at the first value other than 255.
    for (size_t i = 3; i < bytes && p.opaque; i += 4) p.opaque = full[i] == 255;
    p.levels = MipChain(std::move(full), p.width, p.height);
    return p;
}

namespace {

// A decoded copy: this header, the source's name, then every level's RGBA bytes.
struct CopyHeader {
    // The struct is written to disk as it lies in memory, so a change to its fields needs a new
    // magic, or ReadCopy would misread older copies.
    char magic[8] = {'S', 'L', 'P', 'I', 'C', '1', 0, 0};
    uint64_t sourceSize = 0;
    int64_t sourceTime = 0;  // the source's modification time, in its clock's ticks
    int32_t width = 0, height = 0;
    uint32_t opaque = 0, levels = 0, nameLength = 0, unused = 0;
};

bool SourceStamp(const std::string& file, uint64_t& size, int64_t& time) {
    std::error_code ec;
    // The error_code forms report a missing file by returning false instead of throwing.
    size = std::filesystem::file_size(file, ec);
    if (ec) return false;
    time = int64_t(std::filesystem::last_write_time(file, ec).time_since_epoch().count());
    return !ec;
}

std::string CopyPath(const std::string& file, const std::string& dir) {
    char name[32];
    // Two paths can hash to one name. The source's name inside the copy tells them apart, and the
    // later one written replaces the other.
    std::snprintf(name, sizeof name, "%016zx.pic", std::hash<std::string>{}(file));
    return dir + "/" + name;
}

bool ReadCopy(const std::string& path, const std::string& file, uint64_t size, int64_t time,
              DecodedPicture& p) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    CopyHeader h, want;
    std::string name(file.size(), '\0');
    // The order matters: the name's length is checked before the name is read, and the dimensions
    // before memory is taken for levels. 16384 reaches 1 in 14 halvings, hence at most 15 levels.
    bool ok = std::fread(&h, sizeof h, 1, f) == 1 && std::memcmp(h.magic, want.magic, 8) == 0 &&
              h.sourceSize == size && h.sourceTime == time && h.nameLength == file.size() &&
              std::fread(name.data(), 1, name.size(), f) == name.size() && name == file && h.width > 0 &&
              h.height > 0 && h.width <= 16384 && h.height <= 16384 && h.levels > 0 && h.levels <= 15;
    if (ok) {
        p.width = h.width;
        p.height = h.height;
        p.opaque = h.opaque != 0;
        size_t lw = size_t(h.width), lh = size_t(h.height);
        for (uint32_t i = 0; i < h.levels && ok; ++i) {
            std::vector<uint8_t> level(lw * lh * 4);
            ok = std::fread(level.data(), 1, level.size(), f) == level.size();
            p.levels.push_back(std::move(level));
            // Halves as HalfLevel does, so the file need not store each level's size.
            lw = std::max<size_t>(1, lw / 2);
            lh = std::max<size_t>(1, lh / 2);
        }
        // Bytes left over after the last level also refuse the copy.
        ok = ok && std::fgetc(f) == EOF;
    }
    std::fclose(f);
    // Drops levels already read, so a failure leaves an empty picture.
    if (!ok) p = DecodedPicture{};
    return ok;
}

void WriteCopy(const std::string& path, const std::string& file, uint64_t size, int64_t time,
               const DecodedPicture& p) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Written under another name and renamed when complete, so a half-written copy does not appear
    // at the path ReadCopy opens. Failures go unreported: the caller has its picture already.
    std::string part = path + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return;
    CopyHeader h;
    h.sourceSize = size;
    h.sourceTime = time;
    h.width = p.width;
    h.height = p.height;
    h.opaque = p.opaque ? 1 : 0;
    h.levels = uint32_t(p.levels.size());
    h.nameLength = uint32_t(file.size());
    bool ok =
        std::fwrite(&h, sizeof h, 1, f) == 1 && std::fwrite(file.data(), 1, file.size(), f) == file.size();
    for (const auto& level : p.levels)
        ok = ok && std::fwrite(level.data(), 1, level.size(), f) == level.size();
    // fclose comes first so that it runs even after a failed write; buffered bytes may fail only
    // here.
    ok = std::fclose(f) == 0 && ok;
    if (ok) std::filesystem::rename(part, path, ec);
    if (!ok || ec) std::filesystem::remove(part, ec);
}

}  // namespace

DecodedPicture DecodePictureCached(const std::string& file, const std::string& cacheDir) {
    uint64_t size = 0;
    int64_t time = 0;
    // The stamp is taken before decoding. If the file changes meanwhile, the copy carries the old
    // stamp and is refused next time. A file that cannot be stamped goes to DecodePicture, which
    // sets the error.
    if (cacheDir.empty() || !SourceStamp(file, size, time)) return DecodePicture(file);
    std::string path = CopyPath(file, cacheDir);
    DecodedPicture p;
    if (ReadCopy(path, file, size, time, p)) return p;
    p = DecodePicture(file);
    if (p.ok()) WriteCopy(path, file, size, time, p);
    return p;
}

PictureLoader& PictureLoader::Get() {
    static PictureLoader loader;
    return loader;
}

PictureLoader::~PictureLoader() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    // Joined outside the lock, because the worker needs it to finish the picture in hand.
    if (worker_.joinable()) worker_.join();
}

void PictureLoader::Want(const std::vector<std::pair<std::string, std::string>>& pictures) {
#ifdef __EMSCRIPTEN__
    (void)pictures;  // the page has one thread: pictures are decoded as they are taken
    return;
#else
    std::lock_guard lock(mutex_);
    if (stop_) return;
    for (auto& [name, file] : pictures) {
        if (entries_.count(name)) continue;
        entries_[name].file = file;
        queue_.push_back(name);
    }
    // A running worker finds the new names itself, as it looks at the queue again after each
    // picture.
    if (queue_.empty() || running_) return;
    if (worker_.joinable()) worker_.join();  // it has left its loop: it takes the lock no more
    // Set here and not in Run, so WaitUntilIdle called straight after Want does not return before
    // the thread has begun.
    running_ = true;
    worker_ = std::thread([this] { Run(); });
#endif
}

void PictureLoader::Run() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty() && !stop_) {
        std::string name = std::move(queue_.front());
        queue_.pop_front();
        auto it = entries_.find(name);
        if (it == entries_.end() || it->second.state != State::Queued) continue;
        it->second.state = State::Decoding;
        // Copied under the lock, since the entry and the folder may change once it is released.
        std::string file = it->second.file, cache = cacheDir_;
        lock.unlock();
        DecodedPicture picture = DecodePictureCached(file, cache);
        lock.lock();
        // The entry stays while it is being decoded: Take waits for it, DropUntaken marks it.
        it = entries_.find(name);
        if (it->second.dropped) {
            entries_.erase(it);
        } else {
            it->second.picture = std::move(picture);
            it->second.state = State::Done;
        }
        changed_.notify_all();
    }
    // Cleared under the same hold of the lock that found the queue empty, so Want cannot add a
    // name between the two and leave it without a worker.
    running_ = false;
    changed_.notify_all();
}

DecodedPicture PictureLoader::Take(const std::string& name, const std::string& file) {
    std::unique_lock lock(mutex_);
    auto it = entries_.find(name);
    if (it != entries_.end() && it->second.state == State::Decoding) {
        changed_.wait(lock, [&] {
            // Looked up anew on each wake: Run erases the entry if DropUntaken marked it, and the
            // picture is then decoded below.
            it = entries_.find(name);
            return it == entries_.end() || it->second.state == State::Done;
        });
    }
    // A picture decoded from another file under this name does not count.
    if (it != entries_.end() && it->second.state == State::Done && it->second.file == file) {
        DecodedPicture p = std::move(it->second.picture);
        entries_.erase(it);
        ++takenAhead_;
        return p;
    }
    // Not started (or asked for under another file): decoded here, and no more ahead.
    if (it != entries_.end() && it->second.state != State::Decoding) {
        queue_.erase(std::remove(queue_.begin(), queue_.end(), name), queue_.end());
        entries_.erase(it);
    }
    // Decoding happens without the lock, so the worker can carry on meanwhile.
    std::string cache = cacheDir_;
    lock.unlock();
    return DecodePictureCached(file, cache);
}

void PictureLoader::SetCacheFolder(const std::string& dir) {
#ifdef __EMSCRIPTEN__
    (void)dir;  // the page's pictures are in memory already, and its files are kept in the browser
#else
    std::lock_guard lock(mutex_);
    cacheDir_ = dir;
#endif
}

void PictureLoader::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    // Returns at once when no worker was started.
    changed_.wait(lock, [&] { return !running_; });
}

void PictureLoader::DropUntaken() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.state == State::Decoding) {
            // Run expects to find this entry when its decoding ends, so it is only marked here and
            // Run erases it.
            it->second.dropped = true;
            ++it;
        } else {
            it = entries_.erase(it);
        }
    }
}

}  // namespace sl
