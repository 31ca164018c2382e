// The comparison scenes on our fixed-point world.

#include "CompareScenes.h"
#include "OursOps.h"

int main(int argc, char** argv)
{
    return compare::Scenes<compare_ours::Ops>::main(argc, argv);
}
