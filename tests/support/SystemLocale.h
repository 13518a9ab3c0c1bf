// Runs a parameterised test under each of five system locales, set as the
// program finds them: the C library's (setlocale, as Qt sets it from LANG at
// start) and Qt's default locale. A row names the locale and the separators
// its number texts carry, written from the locale's conventions.
#pragma once

#include "platform/AnsiText.h"

#include <QLocale>
#include <QString>
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

struct TSystemLocale {
    const char* Name;    // "de_DE"
    char Decimal;        // the decimal separator of the locale's number texts
    const char* Group;   // its group separator as an 8-bit text shows it
};

inline const TSystemLocale SystemLocales[] = {
    {"de_DE", ',', "."},
    {"fr_FR", ',', "\xA0"},   // the narrow no-break space, shown as the no-break space
    {"fr_CH", ',', "\xA0"},
    {"cs_CZ", ',', "\xA0"},
    {"en_US", '.', ","},
};

// Locales whose own number texts use other digits than 0-9 (Arabic-Indic,
// Persian, Bengali, Devanagari, Myanmar) and, for Arabic and Persian, other
// separators; Pashto's C library writes its own decimal separator too. What
// a pin, a file or a circuit reads back carries the digits 0-9, "." and ","
// under each of them.
inline const TSystemLocale DigitLocales[] = {
    {"ar_SA", '.', ","}, {"ar_EG", '.', ","}, {"fa_IR", '.', ","}, {"ps_AF", '.', ","},
    {"bn_BD", '.', ","}, {"mr_IN", '.', ","}, {"my_MM", '.', ","},
};

// The numbers a text shows, read as a circuit reads digits; a kept letter
// (an AM/PM text of another alphabet) is one character. A digit of another
// script than 0-9 fails the test.
inline std::vector<int> NumbersShown(const AnsiString& text)
{
    std::vector<int> numbers;
    bool inNumber = false;
    for (const QChar c : AnsiToQString(text)) {
        EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7F) << text << " has another script's digit";
        const bool digit = c >= u'0' && c <= u'9';
        if (digit && !inNumber)
            numbers.push_back(0);
        if (digit)
            numbers.back() = numbers.back() * 10 + (c.unicode() - u'0');
        inNumber = digit;
    }
    return numbers;
}

// The locale set for its lifetime; the one before comes back after it.
class TSystemLocaleScope {
public:
    explicit TSystemLocaleScope(const TSystemLocale& locale) : before_(std::setlocale(LC_ALL, nullptr))
    {
        const std::string name = std::string(locale.Name) + ".UTF-8";
        if (!std::setlocale(LC_ALL, name.c_str()))
            ADD_FAILURE() << name << " is not installed (Debian package locales-all)";
        QLocale::setDefault(QLocale(QString::fromLatin1(locale.Name)));
    }
    ~TSystemLocaleScope()
    {
        std::setlocale(LC_ALL, before_.c_str());
        QLocale::setDefault(qtBefore_);
    }
    TSystemLocaleScope(const TSystemLocaleScope&) = delete;
    TSystemLocaleScope& operator=(const TSystemLocaleScope&) = delete;

private:
    std::string before_;
    QLocale qtBefore_;
};

// The text with every "." replaced by the locale's decimal separator and
// every "_" by its group separator.
inline std::string Localised(const TSystemLocale& locale, const std::string& text)
{
    std::string result;
    for (char c : text)
        result += c == '.' ? std::string(1, locale.Decimal) : c == '_' ? std::string(locale.Group) : std::string(1, c);
    return result;
}

// A fixture's test once per locale: class X : public Fixture, public InSystemLocale {}.
class InSystemLocale : public ::testing::WithParamInterface<TSystemLocale> {
protected:
    std::string Localised(const std::string& text) const { return ::Localised(GetParam(), text); }

private:
    TSystemLocaleScope scope_{GetParam()};
};

#define ZK_IN_SYSTEM_LOCALES(Suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(Locales, Suite, ::testing::ValuesIn(SystemLocales),            \
                             [](const auto& info) { return std::string(info.param.Name); })

#define ZK_IN_DIGIT_LOCALES(Suite)                                                           \
    INSTANTIATE_TEST_SUITE_P(DigitLocales, Suite, ::testing::ValuesIn(DigitLocales),        \
                             [](const auto& info) { return std::string(info.param.Name); })
