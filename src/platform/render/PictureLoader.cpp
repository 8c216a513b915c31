#include "platform/render/PictureLoader.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sl {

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
                size_t a = (i / 4) * 8 + i % 4;
                out[i] = uint8_t((r0[a] + r0[a + 4] + r1[a] + r1[a + 4] + 2) / 4);
            }
        }
        return dst;
    }
    auto tap = [](int n, int dn, int i, int& i0, int& i1, float& f) {
        float u = (float(i) + 0.5f) * float(n) / float(dn) - 0.5f;
        float fl = std::floor(u);
        f = u - fl;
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
    for (size_t i = 3; i < bytes && p.opaque; i += 4) p.opaque = full[i] == 255;
    p.levels = MipChain(std::move(full), p.width, p.height);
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
    if (queue_.empty() || running_) return;
    if (worker_.joinable()) worker_.join();  // it has left its loop: it takes the lock no more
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
        std::string file = it->second.file;
        lock.unlock();
        DecodedPicture picture = DecodePicture(file);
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
    running_ = false;
    changed_.notify_all();
}

DecodedPicture PictureLoader::Take(const std::string& name, const std::string& file) {
    std::unique_lock lock(mutex_);
    auto it = entries_.find(name);
    if (it != entries_.end() && it->second.state == State::Decoding) {
        changed_.wait(lock, [&] {
            it = entries_.find(name);
            return it == entries_.end() || it->second.state == State::Done;
        });
    }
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
    lock.unlock();
    return DecodePicture(file);
}

void PictureLoader::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !running_; });
}

void PictureLoader::DropUntaken() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.state == State::Decoding) {
            it->second.dropped = true;
            ++it;
        } else {
            it = entries_.erase(it);
        }
    }
}

}  // namespace sl
