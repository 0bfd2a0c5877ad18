#pragma once
// The start of a generated tower, built as the level files build theirs: whole shapes over a wall
// (pyramids, corner towers, stepped buttresses, keeps, crenels, posts), coloured in bands from the
// footing up, with a coping, a course, studs and marked corners now and then.

#include <cstdint>

#include "generator/generator_random.h"
#include "generator/tower_symmetry.h"
#include "puzzle/tower.h"

enum TowerShape : int32_t {
    SHAPE_WALL = 0,          // one height all round
    SHAPE_PYRAMIDS = 1,      // every face rises in steps to its middle
    SHAPE_CORNER_TOWERS = 2, // the corners stand high over the walls between them
    SHAPE_BUTTRESSES = 3,    // the corners step down towards every face's middle
    SHAPE_KEEPS = 4,         // a keep rises in the middle of every face
    SHAPE_CRENELS = 5,       // corners and every face's inner pair stand one higher
    SHAPE_POSTS = 6,         // a post beside every corner
    SHAPE_KIND_COUNT = 7
};

// Fills start with a tower of a randomly chosen shape: the shape itself keeps every symmetry;
// the marks set on a few corners keep the given one (and are left out under SYMMETRY_FULL).
// Every column is a stack on the bottom row, every cube of colour 1 to 7.
TowerShape designStart(GeneratorRandom& random, TowerSymmetry symmetry, ColourGrid& start);
