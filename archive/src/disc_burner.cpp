#include "archive/disc_burner.h"

CDiscBurner::CDiscBurner() = default;

CDiscBurner::~CDiscBurner() = default;
