/*
 * Composes caret-delimited tags from field values and turns a colour choice into hexadecimal text.
 * The picture functions share one head builder, and the linked picture reuses the plain picture
 * tag whole. All functions are stateless, and field values go in unchanged.
 */
#include "markup/Tags.h"

namespace markup {

std::string MakeLineBreakTag()
{
    return "^br^";
}

std::string MakeUserTag(const std::string &login)
{
    return "^u:" + login + "^";
}

std::string MakeSectionTag(const std::string &sectionId)
{
    return "^r" + sectionId + "^";
}

std::string MakeFileTag(const std::string &fileId)
{
    return "^f" + fileId + "^";
}

std::string MakeLinkTag(const std::string &address, const std::string &text)
{
    return "^url^" + address + "^" + text + "^";
}

// Leaves the head open so that callers can add either the title or a width first: "jpg", "5" and
// original size give "^jpgo5".
static std::string pictureHead(const std::string &format, const std::string &id, bool originalSize)
{
    return "^" + format + (originalSize ? "o" : "") + id;
}

std::string MakePictureTag(const std::string &format, const std::string &id, const std::string &title,
                           bool originalSize)
{
    return pictureHead(format, id, originalSize) + "^" + title + "^";
}

std::string MakeSizedPictureTag(const std::string &format, const std::string &id, const std::string &width,
                                const std::string &title, bool originalSize)
{
    return pictureHead(format, id, originalSize) + ":" + width + "^" + title + "^";
}

std::string MakePictureLinkTag(const std::string &address, const std::string &format, const std::string &id,
                               const std::string &title, bool originalSize)
{
    // No caret is added after the address, because the picture tag's opening caret closes it:
    // "^url^a^jpg5^t^".
    return "^url^" + address + MakePictureTag(format, id, title, originalSize);
}

std::string MakeRunningLineTag(const std::string &type, const std::string &background, const std::string &direction,
                               const std::string &duration, const std::string &textColor, const std::string &text)
{
    return "^run:" + type + ":" + background + ":" + direction + ":" + duration + ":" + textColor + "^" + text + "^";
}

std::string ColorToHtml(const ColorChoice &color, const SystemColorResolver &resolveSystem)
{
    // Starts as black, which stays for the automatic colour and for a system colour without a
    // resolver.
    Rgb rgb;
    if (const auto *plain = std::get_if<Rgb>(&color))
        rgb = *plain;
    else if (const auto *system = std::get_if<SystemColor>(&color); system && resolveSystem)
        rgb = resolveSystem(*system);

    static constexpr char digits[] = "0123456789ABCDEF";
    std::string html;
    for (std::uint8_t component : {rgb.red, rgb.green, rgb.blue}) {
        // High four bits first, then the low four: 163 is 10 and 3, giving "A3". Both digits are
        // written even for zero, so the result has six characters.
        html += digits[component >> 4];
        html += digits[component & 0xF];
    }
    return html;
}

} // namespace markup
