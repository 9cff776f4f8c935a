/*
 * Calls the reader for indexes 0 to 30 in order, concatenating the results.
 */
#include "markup/PageJoin.h"

namespace markup {

std::string JoinPageLines(const LineReader &readLine)
{
    std::string page;
    for (int index = 0; index < PageLineCount; ++index)
        page += readLine(index);
    return page;
}

} // namespace markup
