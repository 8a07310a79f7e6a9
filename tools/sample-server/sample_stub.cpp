namespace bidmoor::sample {}
