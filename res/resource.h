// Resource ids shared by setup.rc and the C++ sources.
#pragma once

#define IDI_APP 1
