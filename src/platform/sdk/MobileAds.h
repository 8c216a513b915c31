#pragma once
// Our stand-in of the mobile-ads service that draws the big banner: a banner view of an ad
// unit with a custom size and position (density-independent units from the top-left
// corner) that shows itself once loaded, an ad request with extras ("npa" = "1" asks for
// non-personalised ads), loaded and failed notifications, hide and destroy.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdk/AdEvent.h"
#include "platform/sdk/StandIn.h"

namespace sl::sdk {

struct AdRequest {
    std::vector<std::pair<std::string, std::string>> extras;
    AdRequest& AddExtra(const std::string& key, const std::string& value);
    const std::string* Extra(const std::string& key) const;
    Value ToValue() const;
};

class MobileAdsStandIn;

class BannerView {
  public:
    enum class State { Idle, Loading, Loaded, Failed, Destroyed };

    // A view bound to the running stand-in system; without one it never loads.
    static std::shared_ptr<BannerView> Create(std::string adUnitId, int width, int height, int x, int y);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();

    AdEvent<> adLoaded{"adLoaded"};
    AdEvent<const std::string&> adFailedToLoad{"adFailedToLoad"};

    State state() const { return state_; }
    bool visible() const { return state_ == State::Loaded && !hidden_; }
    uint64_t id() const { return id_; }
    const std::string& adUnitId() const { return adUnitId_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int x() const { return x_; }
    int y() const { return y_; }
    const AdRequest& request() const { return request_; }

  private:
    friend class MobileAdsStandIn;
    BannerView() = default;
    std::weak_ptr<MobileAdsStandIn> service_;
    uint64_t id_ = 0;
    std::string adUnitId_;
    int width_ = 0, height_ = 0, x_ = 0, y_ = 0;
    AdRequest request_;
    State state_ = State::Idle;
    bool hidden_ = false;
    double loadLeft_ = 0;
};

class MobileAdsStandIn : public std::enable_shared_from_this<MobileAdsStandIn> {
  public:
    MobileAdsStandIn(const StandInSettings& settings, AdLog& log, FillRoll& roll);
    // Finishes the loads that are due and raises their notifications (main thread).
    void Tick(double dt);
    // Views neither destroyed nor released, oldest first.
    std::vector<std::shared_ptr<BannerView>> Views() const;
    std::shared_ptr<BannerView> NewView(std::string adUnitId, int width, int height, int x, int y);

  private:
    friend class BannerView;
    void Load(BannerView& v, const AdRequest& r);
    void Shown(BannerView& v, bool show);
    void Destroyed(BannerView& v);
    void Forget(BannerView* v);
    const StandInSettings& settings_;
    AdLog& log_;
    FillRoll& roll_;
    std::vector<std::weak_ptr<BannerView>> views_;
    uint64_t nextId_ = 1;
};

}  // namespace sl::sdk
