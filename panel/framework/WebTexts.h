// The fixed texts the elements and containers build their web pages from.
#pragma once

namespace WebText {

inline constexpr const char* H1 = "</BR><table border=\"0\" width=\"100%\" bgcolor=#CCCCCC><colgroup><col width=\"40\">"
                           "<col width=\"100\"><col width=\"150\"></colgroup><tr>";
inline constexpr const char* H2 = "<th><div align=\"left\"><FONT SIZE=\"2\"></div></th>";
inline constexpr const char* H3 = "<th><div align=\"left\"><FONT SIZE=\"2\">";
inline constexpr const char* H4 = "</div></th>";
inline constexpr const char* H5 = "</tr></table></BR>";
inline constexpr const char* H6 = "<meta http-equiv=\"refresh\" content=\"3\"><img src=\"/TempFiles/";
inline constexpr const char* H7 = ".jpg\" Alt=\"";
inline constexpr const char* H8 = "\"> ";
inline constexpr const char* H10 = "HREF=\"/Details?";
inline constexpr const char* H12 = "<A ";
inline constexpr const char* H14 = "<area shape=\"rect\" coords=\"";
inline constexpr const char* H15 = "\" ";
inline constexpr const char* H16 = "alt=\"";
inline constexpr const char* H17 = "\" title=\"";
inline constexpr const char* H18 = "\">";
inline constexpr const char* H19 = "<area shape=\"poly\" coords=\"";
inline constexpr const char* H20 = "<select style=\"width:";
inline constexpr const char* H21 = "px;\" name=\"";   // then the field's name (WebFieldName)
inline constexpr const char* H22 = ".FPL";
inline constexpr const char* H23 = "<option VALUE=\"";
inline constexpr const char* H24 = "\"selected>";
inline constexpr const char* H25 = "</select> ";
inline constexpr const char* H26 = "</BR>";
// The address of a file in the add-on's TempFiles folder, a URL path: a
// client that takes the address as it stands (no turning of backslashes)
// gets the file. The file itself is written below WebBaseFolder
// (WebTempFilePath).
inline constexpr const char* H27 = "/TempFiles/";
inline constexpr const char* H28 = ".jpg";
inline constexpr const char* H30 = ".JPG";

inline constexpr const char* H31 = "</BR></BR>";
inline constexpr const char* H32 = "<table border=\"0\" width=\"100%\" bgcolor=#666666><colgroup><col width=\"40\">"
                                   "<col width=\"100\"><col width=\"150\"></colgroup><tr>";
inline constexpr const char* H33 = "<th><div align=\"left\"><FONT SIZE=\"2\"><FONT COLOR=#FFFFFF></div></th>";
inline constexpr const char* H34 = "<th><div align=\"left\"><FONT SIZE=\"2\"><FONT COLOR=#FFFFFF>";
inline constexpr const char* H35 = "</tr></table>";
inline constexpr const char* H36 = "<HR>";

} // namespace WebText
