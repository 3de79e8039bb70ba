! Writes reference files with the compiler's own run time: unformatted sequential records,
! a stream file written at given positions, and a direct-access file.
program oracle
  use iso_fortran_env, only: int8, int32
  implicit none
  integer, parameter :: sizes(4) = [0, 4, 10, 100000]
  integer(int8), allocatable :: b(:)
  integer :: k, i, n, sz, ps

  ! Records of 0, 4, 10 and 100000 bytes; byte i (from 0) of a record of n bytes is mod(31*i + n, 127).
  open(10, file='gf_records.bin', status='replace', access='sequential', form='unformatted')
  do k = 1, size(sizes)
    n = sizes(k)
    allocate(b(n))
    do i = 1, n
      b(i) = int(mod(31 * (i - 1) + n, 127), int8)
    end do
    write(10) b
    deallocate(b)
  end do
  close(10)

  ! Stream: six bytes, two overwritten at position 3, one byte at position 10.
  open(11, file='gf_stream.bin', status='replace', access='stream', form='unformatted')
  write(11) 'abcdef'
  write(11, pos=3) 'XY'
  inquire(11, pos=ps)
  write(12, *) 'pos_after_overwrite', ps
  write(11, pos=10) 'Z'
  inquire(11, pos=ps, size=sz)
  write(12, *) 'pos_after_z', ps
  write(12, *) 'size', sz
  close(11)

  ! Direct: records of 12 bytes; record 3 full, record 1 with one integer, record 2 never written.
  open(13, file='gf_direct.bin', status='replace', access='direct', form='unformatted', recl=12)
  write(13, rec=3) 1_int32, 2_int32, 3_int32
  write(13, rec=1) 7_int32
  close(13)
end program oracle
