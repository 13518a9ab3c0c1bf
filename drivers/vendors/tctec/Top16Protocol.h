// The TOP16DIO board's ASCII protocol: the command a channel sends for its
// function and what the board's fixed-length reply carries. Replies are
// outside bytes: every value taken from one is limited to what its field
// can hold.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <optional>
#include <string>
#include <string_view>

// What one channel of the board does, in the order of its settings row.
enum class TTop16Function : Integer { DigitalIn, DigitalOut, AnalogIn, PwmOut, CounterIn };
constexpr Integer Top16Functions = 5;
constexpr Integer Top16Channels = 8;
// The highest gain an analogue channel takes ("#T").
constexpr Byte Top16MaxGain = 6;

// A pin's value as the board takes it: rounded, its low byte (not a finite
// number: 0).
Byte Top16PinByte(Extended value);
// The command with its CR; channel 1..8 (limited to it). value: the output's
// level (0 off) for a digital output, the gain byte for an analogue input
// (above Top16MaxGain counts as it), the PWM byte; the other functions take none.
TDeviceBytes Top16Command(TTop16Function function, Integer channel, Byte value);
// The bytes first..last (1-based) of a reply read as a hexadecimal number,
// as the board writes its values, limited to 0..the largest such a field holds;
// a field the reply does not reach reads 0.
Cardinal Top16HexField(const TDeviceBytes& reply, std::size_t first, std::size_t last);
// The length of the function's reply.
std::size_t Top16ReplyLength(TTop16Function function);
// The value a reply carries: the input's level (0/1) of a digital channel,
// 0..65535 of an analogue input or a counter's count since the last reply, 0
// for the PWM acknowledgement; none for a reply of another length.
std::optional<Cardinal> Top16ReplyValue(TTop16Function function, Integer channel, const TDeviceBytes& reply);
// A counter's total with a reply's count added; it stops at the largest.
Cardinal Top16CountUp(Cardinal total, Cardinal count);
