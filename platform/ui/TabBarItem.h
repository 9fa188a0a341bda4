#pragma once
// What a screen shows in the tab bar (UITabBarItem): title, image, selected image, badge. Views
// that show an item watch its changes.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace platform {

class TabBarItem {
public:
    using Observer = std::function<void(const std::string& keyPath)>;
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> t) { title_ = std::move(t), changed("title"); }
    const std::shared_ptr<Image>& image() const { return image_; }
    void setImage(std::shared_ptr<Image> i) { image_ = std::move(i), changed("image"); }
    const std::shared_ptr<Image>& selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::shared_ptr<Image> i) { selectedImage_ = std::move(i), changed("selectedImage"); }
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> b) { badgeValue_ = std::move(b), changed("badgeValue"); }

    // Key-value observation of the four properties; the id removes it.
    long addObserver(Observer observer) {
        observers_[++lastId_] = std::move(observer);
        return lastId_;
    }
    void removeObserver(long id) { observers_.erase(id); }

private:
    void changed(const std::string& keyPath) {
        auto observers = observers_;
        for (auto& [id, o] : observers) o(keyPath);
    }
    std::optional<std::string> title_, badgeValue_;
    std::shared_ptr<Image> image_, selectedImage_;
    std::map<long, Observer> observers_;
    long lastId_ = 0;
};

}  // namespace platform
