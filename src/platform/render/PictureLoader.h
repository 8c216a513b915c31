#pragma once
// Pictures decoded ahead of their first use, on a thread of their own. A start names the
// pictures its first frame will want (those the last start's first frame drew), and they are
// decoded, with their mipmap levels, while the window opens and the scene loads; the renderer
// then only has to hand them to OpenGL. A picture nobody asked for ahead is decoded when it
// is taken, as it always was. Nothing here touches OpenGL.
//
//   PictureLoader::Get().Want({{"sprites/a.png", "/content/sprites/a.png"}});
//   DecodedPicture p = PictureLoader::Get().Take("sprites/a.png", "/content/sprites/a.png");
//   PictureLoader::Get().DropUntaken();   // after the first frame: free what it did not use
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sl {

struct DecodedPicture {
    int width = 0, height = 0;
    bool opaque = false;                       // every pixel
    std::vector<std::vector<uint8_t>> levels;  // RGBA rows, the full size first, then each half
    std::string error;                         // why it could not be read; empty when it was
    bool ok() const { return error.empty() && !levels.empty(); }
};

// The next smaller level of a mipmap chain, each pixel the linear blend of the source at its
// centre, as a GPU's mipmap generation samples it.
std::vector<uint8_t> HalfLevel(const uint8_t* src, int w, int h, int& nw, int& nh);
// Every level below a w x h RGBA picture, down to 1 x 1, after `full` (which it keeps first).
std::vector<std::vector<uint8_t>> MipChain(std::vector<uint8_t> full, int w, int h);
// Reads and decodes a picture file with its whole mipmap chain.
DecodedPicture DecodePicture(const std::string& file);
// The same through a folder of decoded copies: a copy made from the file as it is now is read
// instead of decoding (a tenth of the work), else the file is decoded and a copy left there.
DecodedPicture DecodePictureCached(const std::string& file, const std::string& cacheDir);

class PictureLoader {
  public:
    static PictureLoader& Get();
    ~PictureLoader();

    // Pictures (name, file) to decode ahead, in this order; names already wanted are skipped.
    void Want(const std::vector<std::pair<std::string, std::string>>& pictures);
    // The picture: the one decoded ahead (waiting while it is under way), else decoded now.
    DecodedPicture Take(const std::string& name, const std::string& file);
    // Stops decoding ahead and frees the pictures nobody took.
    void DropUntaken();
    // Pictures keep decoded copies in this folder, read back instead of decoding (empty: none).
    void SetCacheFolder(const std::string& dir);
    // Waits until nothing wanted is left to decode (tests).
    void WaitUntilIdle();
    // How many pictures Take found decoded ahead (tests, benchmarks).
    size_t takenAhead() const { return takenAhead_; }

  private:
    PictureLoader() = default;
    enum class State { Queued, Decoding, Done };
    struct Entry {
        std::string file;
        State state = State::Queued;
        bool dropped = false;  // let go of while it was being decoded
        DecodedPicture picture;
    };
    void Run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Entry> entries_;
    std::deque<std::string> queue_;
    std::string cacheDir_;
    std::thread worker_;
    bool running_ = false;  // the worker is in its loop
    bool stop_ = false;
    size_t takenAhead_ = 0;
};

}  // namespace sl
