#pragma once
// A button that reports its taps through a block, in four looks: background images per state, a
// background colour, its own image above or left of its own title, or an avatar picture.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"

class MZButton : public platform::Button {
public:
    using ClickedBlock = std::function<void(const std::shared_ptr<MZButton>&)>;
    static constexpr long kImageTag = 998;
    static constexpr long kTitleTag = 999;

    // Titles for the normal and selected states and background images for the normal,
    // highlighted and selected states.
    static std::shared_ptr<MZButton> initWithFrame(const platform::Rect& frame, const std::string& normalTitle,
                                                   const std::string& selectedTitle, const platform::Color& titlteColor,
                                                   const std::string& NBImageName, const std::string& HBImageName,
                                                   const std::string& SBName, ClickedBlock clickedBlock);
    static std::shared_ptr<MZButton> initWithFrame(const platform::Rect& frame, const std::string& normalTitle,
                                                   const std::string& selectedTitle, const platform::Color& titlteColor,
                                                   const platform::Color& backgroundColor, ClickedBlock clickedBlock);
    // Its own image view (tag 998) above, or left of, its own title label (tag 999).
    static std::shared_ptr<MZButton> initImageTopWithFrame(const platform::Rect& frame, const std::string& normalTitle,
                                                           const std::string& selectedTitle,
                                                           const platform::Color& titlteColor,
                                                           const std::string& normalImageName,
                                                           const std::string& selectedImageName,
                                                           const platform::Color& backgroundColor, double space,
                                                           const platform::Font& titleFont, ClickedBlock clickedBlock);
    static std::shared_ptr<MZButton> initImageLeftWithFrame(const platform::Rect& frame, const std::string& normalTitle,
                                                            const std::string& selectedTitle,
                                                            const platform::Color& titlteColor,
                                                            const std::string& normalImageName,
                                                            const std::string& selectedImageName,
                                                            const platform::Color& backgroundColor, double space,
                                                            const platform::Font& titleFont, ClickedBlock clickedBlock);
    // The placeholder picture, rounded by `cornerRadius` above 0. The picture at `imageUrl` is not
    // fetched: there is no web image loader.
    static std::shared_ptr<MZButton> initAvaterWithFrame(const platform::Rect& frame,
                                                         const std::string& placeholderImageName,
                                                         const std::optional<std::string>& imageUrl,
                                                         double cornerRadius, ClickedBlock clickedBlock);

    explicit MZButton(const platform::Rect& frame) : platform::Button(frame) {}

    ClickedBlock clickedBlock;
    std::string NName, SName, NTitle, STitle;
    bool isDIY = false;

    void btnClicked();
    void setSelected(bool selected) override;

private:
    static std::shared_ptr<MZButton> make(const platform::Rect& frame, ClickedBlock clickedBlock);
    static std::shared_ptr<MZButton> makeDIY(const platform::Rect& frame, const platform::Rect& imageFrame,
                                             const platform::Rect& titleFrame, const std::string& normalTitle,
                                             const std::string& selectedTitle, const platform::Color& titlteColor,
                                             const std::string& normalImageName, const std::string& selectedImageName,
                                             const platform::Color& backgroundColor, const platform::Font& titleFont,
                                             ClickedBlock clickedBlock);
};
