#pragma once

// Tag composition. Every function joins literal pieces and field values with
// nothing between them; values are taken as they are (Windows-1251 bytes).

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

namespace markup {

std::string MakeLineBreakTag();
std::string MakeUserTag(const std::string &login);
std::string MakeSectionTag(const std::string &sectionId);
std::string MakeFileTag(const std::string &fileId);
std::string MakeLinkTag(const std::string &address, const std::string &text);
std::string MakePictureTag(const std::string &format, const std::string &id, const std::string &title,
                           bool originalSize);
std::string MakeSizedPictureTag(const std::string &format, const std::string &id, const std::string &width,
                                const std::string &title, bool originalSize);
std::string MakePictureLinkTag(const std::string &address, const std::string &format, const std::string &id,
                               const std::string &title, bool originalSize);
std::string MakeRunningLineTag(const std::string &type, const std::string &background, const std::string &direction,
                               const std::string &duration, const std::string &textColor, const std::string &text);

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// A named interface colour of the desktop; its RGB value is looked up when
// the colour is converted, so it follows the current desktop palette.
struct SystemColor {
    int role = 0;
    friend bool operator==(const SystemColor &, const SystemColor &) = default;
};

struct AutomaticColor {
    friend bool operator==(const AutomaticColor &, const AutomaticColor &) = default;
};

using ColorChoice = std::variant<Rgb, SystemColor, AutomaticColor>;
using SystemColorResolver = std::function<Rgb(SystemColor)>;

// Six upper-case hexadecimal digits, red first. The automatic colour is black.
std::string ColorToHtml(const ColorChoice &color, const SystemColorResolver &resolveSystem = {});

} // namespace markup
