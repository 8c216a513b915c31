#pragma once
// The energy meter's arithmetic, apart from the component that shows it: the catch-up
// credit, the countdown to the next full cell and its text, and the bar's fill.
#include <cstdint>
#include <string>

namespace sl::energy {

constexpr float kMaxEnergy = 100.0f;
constexpr float kCell = 10.0f;
constexpr float kTimeInterval = 2000.0f;  // seconds per cell
// The highest meter a store can rightly hold: a video adds a cell to a meter just below full.
constexpr float kMaxStoredEnergy = kMaxEnergy + kCell;

// The seconds a catch-up credits for a gap between two updates: the whole gap, in
// integer arithmetic; a clock moved back (a negative gap) credits nothing.
int64_t CreditedSeconds(int64_t gap);

// The meter after crediting `seconds` at one unit per `interval` / 10 seconds, capped at
// 100; a meter at 100 or above is returned as it is (the caller stores nothing then).
float Credit(float energy, int64_t seconds, float interval = kTimeInterval);

// Seconds until the next full cell, rounded to a tenth (halves to even).
double NextCellRemaining(float energy, float interval = kTimeInterval);

// The countdown text: minutes and seconds above 60 s ("16 : 40", "3 : 5.5"), else
// "00 : " and the seconds ("00 : 45.7", "00 : 60").
std::string CountdownText(double seconds);

// The bar's fill in whole tenths, cut toward zero (73.5 gives 0.7).
float FillInTenths(float energy);
// The fill as the bar shows it at first and after a video: energy / 100 rounded to one
// decimal, halves to even (75 gives 0.8).
float RoundedFill(float energy);

// Parses "LastPlayedTime": a decimal 64-bit integer, optionally signed, spaces around it
// allowed; false for anything else.
bool ParseStoredTime(const std::string& text, int64_t& out);
// "D16": the decimal number with leading zeros to 16 digits.
std::string FormatStoredTime(int64_t seconds);

}  // namespace sl::energy
