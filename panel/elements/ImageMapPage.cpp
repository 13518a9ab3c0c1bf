/*
 * Writes the HTML through which a browser operates a panel element: BeginImageMap opens the
 * clickable picture's map, and WriteHtmlDetails wraps the controls in a page that reloads itself.
 */
#include "panel/elements/ImageMapPage.h"
#include "panel/framework/WebTexts.h"

void BeginImageMap(TFP_Element& element, THtmlLines& lines)
{
    element.SaveSnapshotJpeg();
    // Used for both usemap and the map's name, which must match for the areas to work.
    const AnsiString id = HtmlEscaped(element.WebPictureName());
    const AnsiString picture = "<img src=\"" + AnsiString(WebText::H27) + WebUrlText(element.WebPictureName()) +
                               ".jpg\" border=\"0\" alt=\"" + HtmlEscaped(element.Hint()) + "\" usemap=\"#" + id + "\">";
    lines.push_back(picture);
    const AnsiString map = "<map name=\"" + id + "\">";
    lines.push_back(map);
}

void TImageMapElement::WriteHtmlDetails(THtmlLines& lines)
{
    WriteHtmlTitle(lines);
    WriteHtmlHead(lines);
    const AnsiString refresh = "<meta http-equiv=\"refresh\" content=\"3\">";
    lines.push_back(refresh);
    WriteHtmlControls(lines);
    WriteHtmlFoot(lines);
}
